#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "port/channel_ports.h"

namespace mirtak {

// One road to the port registers, chosen once when the port object is built. Every access names
// its register by the address byte (selector OR register code).
class PortChannel {
  public:
    virtual ~PortChannel() = default;

    // "sim", "ppdev" or "direct": what the program shows as the active channel.
    virtual std::string name() const = 0;

    // False when the channel could not be opened; the port object is then unusable.
    virtual bool is_open() const = 0;

    // The OS error code of a failed open (errno), 0 otherwise; shown in the start-up message.
    virtual int open_error() const { return 0; }

    // A line for the operator on how to make the open succeed (for ppdev: join the lp group),
    // empty when there is nothing to add.
    virtual std::string open_hint() const { return {}; }

    // True when the channel did not open because the system has no parallel port at all and
    // nothing more to say about it, the usual case on a machine without one: auto then takes the
    // simulated machine without a word.
    virtual bool quietly_absent() const { return !is_open() && open_error() == ENODEV; }

    // The ports this open channel can reach at all, known without a port access: the standard
    // ones it reaches first, in the order $3BC, $378, $278, then any other. Start-up's probe finds
    // no port left out here, though it may find none at one listed. A channel that reaches any
    // standard address lists all three.
    virtual std::vector<ChannelPort> ports() const { return standard_ports(); }

    virtual bool read(std::uint8_t address, std::uint8_t& value) = 0;
    virtual bool write(std::uint8_t address, std::uint8_t value) = 0;

    // One write from a signal handler or the terminate handler: async-signal-safe, no allocation,
    // no lock. False where the channel has no such road; the simulated machine has none, and its
    // latch ends with the process anyway.
    virtual bool write_in_emergency(std::uint8_t /*address*/, std::uint8_t /*value*/) noexcept {
        return false;
    }
};

}  // namespace mirtak
