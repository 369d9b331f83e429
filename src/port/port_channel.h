#pragma once

#include <array>
#include <cstdint>
#include <string>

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

    // Which of $3BC, $378 and $278 (in that order) this open channel can reach at all, known
    // without a port access: start-up's probe finds no port at a base left out here, though it
    // may find none at one listed. A channel that reaches any address lists all three.
    virtual std::array<bool, 3> reachable_bases() const { return {true, true, true}; }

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
