// mirtak-probe: opens the port object on the chosen channel, says which channel is active and
// lists the ports that answer the detection, as the port list of the settings tab shows them.

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/channel_factory.h"
#include "port/lpt_port_connection.h"
#include "port/port_operations.h"

namespace {

constexpr std::string_view kUsage =
    "usage: mirtak-probe [--port auto|sim|ppdev|direct|driver] [--base ADDRESS]\n"
    "Says which port channel is active and lists the parallel ports that answer.\n"
    "  --port      the channel (default auto: ppdev when a port opens, else the simulated "
    "machine;\n"
    "              auto also says why ppdev did not open)\n"
    "  --base      with --port direct: the base I/O address of a port beside $3BC, $378 and\n"
    "              $278, such as a PCI card's 0xE010\n"
    "  -h, --help  prints this help and exits\n"
    "  --version   prints the version and exits\n";

struct ProbeOptions {
    mirtak::PortChoice port = mirtak::PortChoice::Auto;
    std::optional<std::uint16_t> direct_base;
};

// The value of `--name VALUE` or `--name=VALUE` at argv[i] (moving i past it), nullopt when
// argv[i] is not that option.
std::optional<std::string_view> option_value(std::string_view name, int argc, char** argv, int& i) {
    const std::string_view arg = argv[i];
    if (arg == name && i + 1 < argc) {
        return argv[++i];
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

// The channel named on the command line (auto when none is) and the direct channel's --base,
// nullopt for a bad command line.
std::optional<ProbeOptions> options_from(int argc, char** argv) {
    std::string_view port = "auto";
    std::optional<std::string_view> base;
    for (int i = 1; i < argc; ++i) {
        if (const std::optional<std::string_view> v = option_value("--port", argc, argv, i)) {
            port = *v;
        } else if (const std::optional<std::string_view> b =
                       option_value("--base", argc, argv, i)) {
            base = b;
        } else {
            return std::nullopt;
        }
    }
    ProbeOptions o;
    const std::optional<mirtak::PortChoice> choice = mirtak::parse_port_choice(port);
    if (!choice) {
        return std::nullopt;
    }
    o.port = *choice;
    if (base) {
        o.direct_base = mirtak::parse_direct_base(*base);
        if (!o.direct_base || o.port != mirtak::PortChoice::Direct) {
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "mirtak-probe " << MIRTAK_VERSION << "\n";
        return 0;
    }
    const std::optional<ProbeOptions> options = options_from(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    // On auto the probe also says why the system's channel did not open, even when no port exists
    // at all.
    std::unique_ptr<mirtak::PortChannel> channel;
    std::string system_hint;
    if (options->port == mirtak::PortChoice::Auto) {
        std::unique_ptr<mirtak::PortChannel> system = mirtak::make_system_channel();
        const std::string system_name = system->name();
        mirtak::AutoChannel chosen = mirtak::choose_auto_channel(std::move(system));
        channel = std::move(chosen.channel);
        if (!chosen.system_hint.empty()) {
            system_hint = system_name + ": " + chosen.system_hint;
        }
    } else {
        channel = mirtak::make_channel(options->port, options->direct_base);
    }
    mirtak::TLptPortConnection port(std::move(channel));
    std::cout << "канал: " << port.channel().name() << "\n";
    if (!system_hint.empty()) {
        std::cerr << system_hint << "\n";
    }
    if (!port.IsOpen()) {
        std::cerr << "Ошибка при создании объекта Lpt,  драйвер ERROR,  код = "
                  << port.channel().open_error() << "\n";
        if (const std::string hint = port.channel().open_hint(); !hint.empty()) {
            std::cerr << hint << "\n";
        }
        return 1;
    }
    const std::vector<mirtak::ChannelPort> found = mirtak::ports_that_answer(port);
    for (const mirtak::ChannelPort& p : found) {
        std::cout << p.name << "\n";
    }
    if (found.empty()) {
        std::cout << "ни один порт не отвечает\n";
    }
    return 0;
}
