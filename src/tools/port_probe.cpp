// mirtak-probe: opens the port object on the chosen channel, says which channel is active and
// lists the ports that answer the detection.

#include <array>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include "port/channel_factory.h"
#include "port/lpt_port_connection.h"

namespace {

constexpr std::string_view kUsage = "usage: mirtak-probe [--port auto|sim|ppdev|direct|driver]\n";
constexpr std::array<std::string_view, 3> kPortNames{"$3BC", "$378", "$278"};

// The channel named on the command line (auto when none is), nullopt for a bad command line.
std::optional<mirtak::PortChoice> choice_from(int argc, char** argv) {
    std::string_view text = "auto";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            text = argv[++i];
        } else if (arg.starts_with("--port=")) {
            text = arg.substr(7);
        } else {
            return std::nullopt;
        }
    }
    return mirtak::parse_port_choice(text);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<mirtak::PortChoice> choice = choice_from(argc, argv);
    if (!choice) {
        std::cerr << kUsage;
        return 2;
    }
    mirtak::TLptPortConnection port(mirtak::make_channel(*choice));
    std::cout << "канал: " << port.channel().name() << "\n";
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
