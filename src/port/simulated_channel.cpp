/*
 * Presents a simulated machine as a port channel: it lists one port and passes reads and writes,
 * with their success result, straight through.
 */
#include "port/simulated_channel.h"

#include "port/lpt_constants.h"

namespace mirtak {

std::vector<ChannelPort> SimulatedChannel::ports() const {
    return {ChannelPort{LPT_SEL_2, LPT_BASE_2, base_text(LPT_BASE_2)}};
}

bool SimulatedChannel::read(std::uint8_t address, std::uint8_t& value) {
    return machine_.read(address, value);
}

bool SimulatedChannel::write(std::uint8_t address, std::uint8_t value) {
    return machine_.write(address, value);
}

}  // namespace mirtak
