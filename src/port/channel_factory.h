#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "port/port_channel.h"

namespace mirtak {

class SimulatedMachine;

// auto: the system's own channel (ppdev on Linux, the driver on Windows) when it opens, else the
// simulated machine. direct is used only when asked for.
enum class PortChoice { Auto, Sim, Ppdev, Direct, Driver };

std::optional<PortChoice> parse_port_choice(std::string_view text);  // "auto", "sim", ...

std::unique_ptr<PortChannel> make_channel(PortChoice choice);

// The simulated channel: an SPP port at $378 with a SimulatedMachine behind it.
std::unique_ptr<PortChannel> make_simulated_channel();

// The machine behind a channel made by make_simulated_channel, nullptr for any other channel.
SimulatedMachine* simulated_machine_of(PortChannel& channel);

}  // namespace mirtak
