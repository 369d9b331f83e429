#include "port/channel_factory.h"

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
            return std::make_unique<DirectChannel>(
                system_direct_calls(), PpdevSystem{system_ppdev_calls(), "/proc", "/dev"});
        case PortChoice::Auto:
            break;
    }
    auto ppdev = std::make_unique<PpdevChannel>(system_ppdev_calls(), "/proc", "/dev");
    if (ppdev->is_open()) {
        return ppdev;
    }
    return make_simulated_channel();
}

std::unique_ptr<PortChannel> make_simulated_channel() {
    return std::make_unique<SimulatedChannel>();
}

SimulatedMachine* simulated_machine_of(PortChannel& channel) {
    auto* simulated = dynamic_cast<SimulatedChannel*>(&channel);
    return simulated != nullptr ? &simulated->machine() : nullptr;
}

}  // namespace mirtak
