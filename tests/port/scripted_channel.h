#pragma once

// A port channel whose registers a test sets up, recording every access in order.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "port/port_channel.h"

namespace mirtak::test {

struct Access {
    bool write = false;
    std::uint8_t address = 0;
    std::uint8_t value = 0;
    bool operator==(const Access&) const = default;
};

inline Access R(std::uint8_t address, std::uint8_t value) {
    return {false, address, value};
}
inline Access W(std::uint8_t address, std::uint8_t value) {
    return {true, address, value};
}

class ScriptedChannel : public PortChannel {
  public:
    // Registers that latch what is written and read it back; all others keep their value.
    std::set<std::uint8_t> latching;
    // Values of the registers; an address not listed reads as a floating bus.
    std::map<std::uint8_t, std::uint8_t> registers;
    // Accesses to these addresses fail.
    std::set<std::uint8_t> failing;
    bool open = true;
    // The ports it says it reaches.
    std::vector<ChannelPort> reached = standard_ports();
    std::vector<Access> log;

    std::string name() const override { return "scripted"; }
    bool is_open() const override { return open; }
    std::vector<ChannelPort> ports() const override { return reached; }

    bool read(std::uint8_t address, std::uint8_t& value) override {
        if (failing.count(address) != 0) {
            log.push_back(R(address, value));
            return false;
        }
        const auto it = registers.find(address);
        value = it != registers.end() ? it->second : 0xFF;
        log.push_back(R(address, value));
        return true;
    }

    bool write(std::uint8_t address, std::uint8_t value) override {
        log.push_back(W(address, value));
        if (failing.count(address) != 0) {
            return false;
        }
        if (latching.count(address) != 0) {
            registers[address] = value;
        }
        return true;
    }
};

}  // namespace mirtak::test
