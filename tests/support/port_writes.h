#pragma once

#include <cstdint>
#include <vector>

#include "port/lpt_constants.h"
#include "port/simulated_machine.h"

namespace mirtak {

// The motors-off bytes of phase mode: no coil on, latched into all three drivers.
inline const std::vector<std::uint8_t> kMotorsOff{0x00, 0x70, 0x00};

// The bytes the simulated machine's record holds as written to the data register of $378, in
// order (the record must have been asked for).
inline std::vector<std::uint8_t> data_writes(const SimulatedMachine& sim) {
    std::vector<std::uint8_t> out;
    for (const RecordedAccess& a : sim.accesses()) {
        if (a.write && a.address == (LPT_SEL_2 | LPT_DATA)) {
            out.push_back(a.value);
        }
    }
    return out;
}

}  // namespace mirtak
