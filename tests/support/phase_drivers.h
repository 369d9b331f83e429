#pragma once

// The simulated machine wired as the fixtures' settings say: phase drivers, each axis's motor units
// per mm from steps_per_mm, no switches placed. The port detection's test bytes pulsed the latch
// lines, so pattern 1 goes back into all three drivers, where the machine state says the motors
// stand, and the first step is a plain half-step for the simulated motors (those bytes also
// counted as motor faults). The record of all this is then cleared.

#include <cstdint>

#include "core/axis_table.h"
#include "core/machine_state.h"
#include "port/lpt_constants.h"
#include "port/simulated_machine.h"

namespace mirtak {

inline void set_up_phase_drivers(SimulatedMachine& sim, const AxisTable<double>& steps_per_mm) {
    sim.set_phase_wiring();
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        sim.set_units_per_mm(axis, steps_per_mm[axis]);
    }
    sim.write(LPT_SEL_2 | LPT_DATA,
              static_cast<std::uint8_t>(phase_pattern[1] + latch_mask[AXIS_X] + latch_mask[AXIS_Y] +
                                        latch_mask[AXIS_Z]));
    sim.write(LPT_SEL_2 | LPT_DATA, static_cast<std::uint8_t>(phase_pattern[1]));
    sim.clear_accesses();
}

}  // namespace mirtak
