/*
 * Maps an address byte to a standard base; nibble 0 and nibbles above 3 give $278.
 */
#include "port/lpt_constants.h"

namespace mirtak {

std::uint16_t base_for_address(std::uint8_t address) {
    switch (address >> 4) {
        case 1:
            return LPT_BASE_1;
        case 2:
            return LPT_BASE_2;
        default:
            return LPT_BASE_3;
    }
}

}  // namespace mirtak
