#include "port/channel_factory.h"

#include "port/direct_channel.h"
#include "port/driver_channel.h"
#include "port/simulated_channel.h"

#ifdef __linux__
#include "port/ppdev_channel.h"
#else
#include <cerrno>
#endif

namespace mirtak {

namespace {

#ifndef __linux__
// ppdev is a Linux driver; elsewhere asking for it gives a channel that never opens.
class MissingPpdevChannel : public PortChannel {
  public:
    std::string name() const override { return "ppdev"; }
    bool is_open() const override { return false; }
    int open_error() const override { return ENOSYS; }
    std::string open_hint() const override {
        return "Канал ppdev есть только в Linux: выберите --port driver.";
    }
    bool read(std::uint8_t, std::uint8_t&) override { return false; }
    bool write(std::uint8_t, std::uint8_t) override { return false; }
};
#endif

std::unique_ptr<PortChannel> make_ppdev_channel() {
#ifdef __linux__
    return std::make_unique<PpdevChannel>(system_ppdev_calls(), "/proc", "/dev");
#else
    return std::make_unique<MissingPpdevChannel>();
#endif
}

std::unique_ptr<PortChannel> make_system_channel() {
#ifdef _WIN32
    return std::make_unique<DriverChannel>(system_driver_calls());
#else
    return make_ppdev_channel();
#endif
}

}  // namespace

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
    if (text == "driver") {
        return PortChoice::Driver;
    }
    return std::nullopt;
}

std::unique_ptr<PortChannel> make_channel(PortChoice choice) {
    switch (choice) {
        case PortChoice::Sim:
            return make_simulated_channel();
        case PortChoice::Ppdev:
            return make_ppdev_channel();
        case PortChoice::Direct:
            return std::make_unique<DirectChannel>(system_direct_calls());
        case PortChoice::Driver:
            return std::make_unique<DriverChannel>(system_driver_calls());
        case PortChoice::Auto:
            break;
    }
    auto system = make_system_channel();
    if (system->is_open()) {
        return system;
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
