#pragma once

#include <memory>

#include "port/port_channel.h"
#include "port/port_choice.h"

namespace mirtak {

class SimulatedMachine;

std::unique_ptr<PortChannel> make_channel(PortChoice choice);

// The simulated channel: an SPP port at $378 with a SimulatedMachine behind it.
std::unique_ptr<PortChannel> make_simulated_channel();

// The machine behind a channel made by make_simulated_channel, nullptr for any other channel.
SimulatedMachine* simulated_machine_of(PortChannel& channel);

}  // namespace mirtak
