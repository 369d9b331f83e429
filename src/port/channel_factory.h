#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "port/port_channel.h"
#include "port/port_choice.h"

namespace mirtak {

class SimulatedMachine;

// On auto, a parallel port that exists but does not open is told in one line on the standard error
// stream (see AutoChannel), and the simulated machine takes its place. `direct_base` is the port
// the direct channel reaches besides the three standard ones (a card's, the --base option).
std::unique_ptr<PortChannel> make_channel(PortChoice choice,
                                          std::optional<std::uint16_t> direct_base = std::nullopt);

// What auto settled on: the system's own channel (ppdev on Linux, the driver on Windows) when it
// opened, else the simulated machine with that channel's advice (for ppdev: the lp group, the
// parport_pc module, why a USB printer adapter will not do). `fallback_line` is what the programs
// print: empty when the system channel opened or when the system has no parallel port at all and
// nothing more to say (quietly_absent), the usual case on a machine without one.
struct AutoChannel {
    std::unique_ptr<PortChannel> channel;
    std::string system_hint;
    std::string fallback_line;
};

AutoChannel choose_auto_channel(std::unique_ptr<PortChannel> system);

// The system's own channel: ppdev on Linux, the driver on Windows.
std::unique_ptr<PortChannel> make_system_channel();

// The simulated channel: an SPP port at $378 with a SimulatedMachine behind it.
std::unique_ptr<PortChannel> make_simulated_channel();

// The machine behind a channel made by make_simulated_channel, nullptr for any other channel.
SimulatedMachine* simulated_machine_of(PortChannel& channel);

}  // namespace mirtak
