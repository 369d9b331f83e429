#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "port/port_channel.h"

namespace mirtak {

class PpdevChannel;
class SimulatedMachine;

// auto: ppdev when a device opens, else the simulated machine. direct is used only when asked for.
enum class PortChoice { Auto, Sim, Ppdev, Direct };

std::optional<PortChoice> parse_port_choice(std::string_view text);  // "auto", "sim", ...

// On auto, a parallel port that exists but does not open is told in one line on the standard error
// stream (see AutoChannel), and the simulated machine takes its place.
std::unique_ptr<PortChannel> make_channel(PortChoice choice);

// What auto settled on: the ppdev channel when it opened, else the simulated machine with ppdev's
// advice (the lp group, the parport_pc module). `fallback_line` is what the programs print: empty
// when ppdev opened or when the kernel reports no parallel port at all, the usual case on a
// machine without one.
struct AutoChannel {
    std::unique_ptr<PortChannel> channel;
    std::string ppdev_hint;
    std::string fallback_line;
};

AutoChannel choose_auto_channel(std::unique_ptr<PpdevChannel> ppdev);

// The simulated channel: an SPP port at $378 with a SimulatedMachine behind it.
std::unique_ptr<PortChannel> make_simulated_channel();

// The machine behind a channel made by make_simulated_channel, nullptr for any other channel.
SimulatedMachine* simulated_machine_of(PortChannel& channel);

}  // namespace mirtak
