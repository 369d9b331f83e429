/*
 * Forwards register reads and writes unchanged to the simulated machine and returns its success
 * flag.
 */
#include "port/simulated_channel.h"

namespace mirtak {

bool SimulatedChannel::read(std::uint8_t address, std::uint8_t& value) {
    return machine_.read(address, value);
}

bool SimulatedChannel::write(std::uint8_t address, std::uint8_t value) {
    return machine_.write(address, value);
}

}  // namespace mirtak
