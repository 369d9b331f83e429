// mirtak-probe: opens the port object on the chosen channel, says which channel is active and
// lists the ports that answer the detection.

#include <array>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "port/channel_factory.h"
#include "port/lpt_port_connection.h"

namespace {

constexpr std::string_view kUsage =
    "usage: mirtak-probe [--port auto|sim|ppdev|direct|driver]\n"
    "Says which port channel is active and lists the parallel ports that answer.\n"
    "  --port      the channel (default auto: ppdev when a port opens, else the simulated "
    "machine;\n"
    "              auto also says why ppdev did not open)\n"
    "  -h, --help  prints this help and exits\n"
    "  --version   prints the version and exits\n";
// In the order of port.Present: main prints the name at i when Present[i] is set, so reordering
// these would label the wrong port.
constexpr std::array<std::string_view, 3> kPortNames{"$3BC", "$378", "$278"};

// The channel named on the command line (auto when none is), nullopt for a bad command line.
std::optional<mirtak::PortChoice> choice_from(int argc, char** argv) {
    std::string_view text = "auto";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A "--port" at the very end has no value to take; it fails both tests and makes the
        // command line bad. Given twice, the later one wins: "--port sim --port=ppdev" leaves
        // "ppdev".
        if (arg == "--port" && i + 1 < argc) {
            text = argv[++i];
        } else if (arg.starts_with("--port=")) {
            // 7 is the length of "--port=", so "--port=sim" leaves "sim".
            text = arg.substr(7);
        } else {
            return std::nullopt;
        }
    }
    // Names are checked only here, so an earlier one that a later --port replaced is not judged.
    return mirtak::parse_port_choice(text);
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version count only as the sole argument; choice_from knows neither of them as an
    // option.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "mirtak-probe " << MIRTAK_VERSION << "\n";
        return 0;
    }
    const std::optional<mirtak::PortChoice> choice = choice_from(argc, argv);
    if (!choice) {
        std::cerr << kUsage;
        // Exit codes: 2 for a bad command line, 1 for a port that did not open, 0 once it is open,
        // even if no port answers.
        return 2;
    }
    // On auto the probe also says why the system's channel did not open, even when no port exists
    // at all.
    std::unique_ptr<mirtak::PortChannel> channel;
    std::string system_hint;
    if (*choice == mirtak::PortChoice::Auto) {
        std::unique_ptr<mirtak::PortChannel> system = mirtak::make_system_channel();
        // The name is taken before the move below, which leaves this pointer null.
        const std::string system_name = system->name();
        mirtak::AutoChannel chosen = mirtak::choose_auto_channel(std::move(system));
        channel = std::move(chosen.channel);
        if (!chosen.system_hint.empty()) {
            system_hint = system_name + ": " + chosen.system_hint;
        }
    } else {
        channel = mirtak::make_channel(*choice);
    }
    // The connection takes over the channel; from here on it is reached through port.channel().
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
    bool any = false;
    for (std::size_t i = 0; i < kPortNames.size(); ++i) {
        if (port.Present[i]) {
            std::cout << kPortNames[i] << "\n";
            any = true;
        }
    }
    if (!any) {
        std::cout << "ни один порт не отвечает\n";
    }
    return 0;
}
