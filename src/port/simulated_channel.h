#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/port_channel.h"
#include "port/simulated_machine.h"

namespace mirtak {

// The simulated SPP port: every access goes to the machine behind it. Always open.
class SimulatedChannel : public PortChannel {
  public:
    std::string name() const override { return "sim"; }
    bool is_open() const override { return true; }
    // The machine answers at $378 alone.
    std::vector<ChannelPort> ports() const override;
    bool read(std::uint8_t address, std::uint8_t& value) override;
    bool write(std::uint8_t address, std::uint8_t value) override;

    SimulatedMachine& machine() { return machine_; }

  private:
    SimulatedMachine machine_;
};

}  // namespace mirtak
