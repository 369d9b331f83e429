/*
 * Supplies the default switch places and copies the current settings onto the simulated machine.
 * Each match goes through the whole set again: the drive wiring first, then the old switches
 * cleared, then gearing, switches and motors axis by axis.
 */
#include "app/simulated_wiring.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "port/simulated_machine.h"

namespace mirtak {

SimSwitches default_switches() {
    SimSwitches sw;
    sw.negative = {-20.0, -20.0, -20.0};
    sw.upper_at_travel = true;
    return sw;
}

void match_simulated_machine(Machine& m, const SimSwitches& switches, const SimMotors& motors) {
    SimulatedMachine* sim = m.port_connection ? m.port_connection->simulated_machine() : nullptr;
    if (sim == nullptr) {
        return;
    }
    const MachineState& s = m.state;
    const bool step_dir = m.form.CheckBox20.checked();
    if (step_dir) {
        // Axis numbers start at 1, so element 0 stays zero and the arrays are indexed by axis
        // directly.
        std::array<std::uint8_t, 4> step{};
        std::array<std::uint8_t, 4> dir{};
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            step[static_cast<std::size_t>(axis)] = static_cast<std::uint8_t>(s.step_mask[axis]);
            dir[static_cast<std::size_t>(axis)] = static_cast<std::uint8_t>(s.dir_mask[axis]);
        }
        sim->set_step_dir_wiring(step, dir);
    } else {
        sim->set_phase_wiring();
    }
    // With phase wiring and CheckBox12 checked, 80 steps per mm become 160 units per mm; with
    // Step/Dir the box has no effect.
    const double units_per_step = !step_dir && m.form.CheckBox12.checked() ? 2 : 1;
    const std::array<double, 3> travel{static_cast<double>(s.table_x),
                                       static_cast<double>(s.table_y),
                                       static_cast<double>(s.table_z)};
    // The loop sets only switches that have a place, so one left from an earlier match would stay
    // without this.
    sim->clear_switches();
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        const auto i = static_cast<std::size_t>(axis - 1);
        // An axis without a usable gear ratio makes no step (the program refuses to pace it), so
        // the simulated motor keeps the gearing it had.
        const double units = s.steps_per_mm[axis] * units_per_step;
        // A negative ratio passes with its sign, so -80 stays -80.
        if (std::isfinite(units) && units != 0) {
            sim->set_units_per_mm(axis, units);
        }
        if (switches.negative[i]) {
            sim->set_negative_switch(axis, *switches.negative[i]);
        }
        // Travel wins over a fixed place: with table_x at 300 the X switch sits at 300, whatever
        // `upper` holds.
        if (switches.upper_at_travel) {
            sim->set_upper_switch(axis, travel[i]);
        } else if (switches.upper) {
            sim->set_upper_switch(axis, *switches.upper);
        }
        if (sim->motor(axis) != motors[i]) {
            sim->set_motor(axis, motors[i]);
        }
    }
}

}  // namespace mirtak
