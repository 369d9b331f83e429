#include "port/channel_factory.h"

#include <cerrno>
#include <iostream>

#include "port/direct_channel.h"
#include "port/ppdev_channel.h"
#include "port/simulated_channel.h"

namespace mirtak {

std::optional<PortChoice> parse_port_choice(std::string_view text) {
    if (text == "auto") {
        return PortChoice::Auto;
    }
    if (text == "sim") {
        return PortChoice::Sim;
    }
    if (text == "ppdev") {
        return PortChoice::Ppdev;
    }
    if (text == "direct") {
        return PortChoice::Direct;
    }
    return std::nullopt;
}

std::unique_ptr<PortChannel> make_channel(PortChoice choice) {
    switch (choice) {
        case PortChoice::Sim:
            return make_simulated_channel();
        case PortChoice::Ppdev:
            return std::make_unique<PpdevChannel>(system_ppdev_calls(), "/proc", "/dev");
        case PortChoice::Direct:
            return std::make_unique<DirectChannel>(system_direct_calls());
        case PortChoice::Auto:
            break;
    }
    AutoChannel chosen =
        choose_auto_channel(std::make_unique<PpdevChannel>(system_ppdev_calls(), "/proc", "/dev"));
    if (!chosen.fallback_line.empty()) {
        std::cerr << chosen.fallback_line << "\n";
    }
    return std::move(chosen.channel);
}

AutoChannel choose_auto_channel(std::unique_ptr<PpdevChannel> ppdev) {
    AutoChannel chosen;
    if (ppdev->is_open()) {
        chosen.channel = std::move(ppdev);
        return chosen;
    }
    chosen.ppdev_hint = ppdev->open_hint();
    if (ppdev->open_error() != ENODEV) {
        chosen.fallback_line = "Параллельный порт не открылся, работа идёт на имитации станка";
        if (!chosen.ppdev_hint.empty()) {
            chosen.fallback_line += ": " + chosen.ppdev_hint;
        }
    }
    chosen.channel = make_simulated_channel();
    return chosen;
}

std::unique_ptr<PortChannel> make_simulated_channel() {
    return std::make_unique<SimulatedChannel>();
}

SimulatedMachine* simulated_machine_of(PortChannel& channel) {
    auto* simulated = dynamic_cast<SimulatedChannel*>(&channel);
    return simulated != nullptr ? &simulated->machine() : nullptr;
}

}  // namespace mirtak
