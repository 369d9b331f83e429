#pragma once

#include "core/axis_table.h"
#include "core/machine.h"
#include "port/simulated_machine.h"

namespace mirtak {

// The benchmarks' machine on the simulated port: phase drivers, `steps_per_mm` on X and Y alike
// in the machine and in the simulated motors, and no record of the motion kept, so that a long
// run measures the steps and not the record.
inline SimulatedMachine& gear_for_bench(Machine& m, double steps_per_mm) {
    SimulatedMachine& sim = *m.port_connection->simulated_machine();
    sim.set_recording(false);
    sim.set_phase_wiring();
    for (int axis = AXIS_X; axis <= AXIS_Y; ++axis) {
        m.state.steps_per_mm[axis] = steps_per_mm;
        sim.set_units_per_mm(axis, steps_per_mm);
    }
    return sim;
}

}  // namespace mirtak
