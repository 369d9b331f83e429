/*
 * Decides which PortChannel the program talks to the machine through. An explicit choice gives
 * exactly that kind of channel, whether or not it opened, while Auto tries the platform's own
 * channel and falls back to the simulation through choose_auto_channel. What the platform offers
 * is settled at compile time, so a Linux channel asked for elsewhere becomes an object that
 * reports itself closed.
 */
#include "port/channel_factory.h"

#include <cerrno>
#include <iostream>
#include <string>
#include <utility>

#include "port/driver_channel.h"
#include "port/simulated_channel.h"

#ifdef __linux__
#include "port/direct_channel.h"
#include "port/ppdev_channel.h"
#endif

namespace mirtak {

namespace {

#ifndef __linux__
// ppdev and ioperm are Linux's; elsewhere asking for them gives a channel that never opens.
class LinuxOnlyChannel : public PortChannel {
  public:
    explicit LinuxOnlyChannel(std::string name) : name_(std::move(name)) {}
    std::string name() const override { return name_; }
    bool is_open() const override { return false; }
    int open_error() const override { return ENOSYS; }
    std::string open_hint() const override {
        return "Канал " + name_ + " есть только в Linux: выберите --port driver.";
    }
    // Fails without writing to the output argument, so a caller must look at the result before
    // using the value.
    bool read(std::uint8_t, std::uint8_t&) override { return false; }
    bool write(std::uint8_t, std::uint8_t) override { return false; }

  private:
    std::string name_;
};
#endif

std::unique_ptr<PortChannel> make_ppdev_channel() {
#ifdef __linux__
    return std::make_unique<PpdevChannel>(system_ppdev_calls(), "/proc", "/dev");
#else
    return std::make_unique<LinuxOnlyChannel>("ppdev");
#endif
}

}  // namespace

std::unique_ptr<PortChannel> make_system_channel() {
#ifdef _WIN32
    return std::make_unique<DriverChannel>(system_driver_calls());
#else
    // On a system that is neither Windows nor Linux this gives the channel that never opens, so
    // Auto ends in the simulation there.
    return make_ppdev_channel();
#endif
}

std::unique_ptr<PortChannel> make_channel(
    PortChoice choice, [[maybe_unused]] std::optional<std::uint16_t> direct_base) {
    switch (choice) {
        case PortChoice::Sim:
            return make_simulated_channel();
        case PortChoice::Ppdev:
            return make_ppdev_channel();
        case PortChoice::Direct:
#ifdef __linux__
            // Where the kernel's parport driver knows the port, its exclusive claim comes first.
            return std::make_unique<DirectChannel>(
                system_direct_calls(), PpdevSystem{system_ppdev_calls(), "/proc", "/dev"},
                direct_base);
#else
            return std::make_unique<LinuxOnlyChannel>("direct");
#endif
        case PortChoice::Driver:
            return std::make_unique<DriverChannel>(system_driver_calls());
        // The one choice that leaves the switch; the others have returned by now.
        case PortChoice::Auto:
            break;
    }
    AutoChannel chosen = choose_auto_channel(make_system_channel());
    if (!chosen.fallback_line.empty()) {
        std::cerr << chosen.fallback_line << "\n";
    }
    // The move is needed because a member of a local is not moved from implicitly on return, and a
    // unique_ptr cannot be copied.
    return std::move(chosen.channel);
}

// Takes ownership of `system`, which must not be null. A channel that did not open is destroyed
// with the parameter, so its hint and error are read here.
AutoChannel choose_auto_channel(std::unique_ptr<PortChannel> system) {
    AutoChannel chosen;
    if (system->is_open()) {
        chosen.channel = std::move(system);
        return chosen;
    }
    chosen.system_hint = system->open_hint();
    // For a quietly absent port fallback_line stays empty and make_channel prints nothing, though
    // system_hint is still filled in.
    if (!system->quietly_absent()) {
        // ENODEV picks the wording for no port at all; any other error, such as the ENOSYS of
        // LinuxOnlyChannel, the one for a port that did not open.
        chosen.fallback_line =
            system->open_error() == ENODEV
                ? "Параллельного порта нет, работа идёт на имитации станка"
                : "Параллельный порт не открылся, работа идёт на имитации станка";
        if (!chosen.system_hint.empty()) {
            chosen.fallback_line += ": " + chosen.system_hint;
        }
    }
    chosen.channel = make_simulated_channel();
    return chosen;
}

std::unique_ptr<PortChannel> make_simulated_channel() {
    return std::make_unique<SimulatedChannel>();
}

SimulatedMachine* simulated_machine_of(PortChannel& channel) {
    // Cast as a pointer, so another kind of channel gives null instead of an exception.
    auto* simulated = dynamic_cast<SimulatedChannel*>(&channel);
    return simulated != nullptr ? &simulated->machine() : nullptr;
}

}  // namespace mirtak
