#pragma once

// The moves and wirings on which the executors are held to the inline one, and the end state they
// must leave as it does.

#include <gtest/gtest.h>

#include "core/core_fixture.h"

namespace mirtak {

struct MotionScenario {
    const char* name;
    bool step_dir;
    bool full_step;
    bool release_after_moves;
    // The X switch 0.1 mm below the start, tested before each step.
    bool switch_in_the_way;
};

inline void set_up_scenario(CoreFixture& f, const MotionScenario& s) {
    Machine& m = f.machine;
    m.state.backlash_mm = {0.05, 0.1, 0.0};
    if (s.step_dir) {
        f.sim.set_step_dir_wiring({0, 1, 2, 4}, {0, 8, 16, 32});
        m.form.CheckBox20.set_checked(true);
    }
    m.form.CheckBox12.set_checked(s.full_step);
    m.form.CheckBox16.set_checked(s.release_after_moves);
    if (s.switch_in_the_way) {
        f.sim.set_negative_switch(AXIS_X, -0.1);
        m.form.CheckBox18.set_checked(true);
    }
    f.sim.clear_accesses();
}

// A few hundred steps: reversals (with backlash), all three axes, periods of 5 to 30 µs and a
// speed too fast to wait for. Each step of a move in the plane or in space is a run of its own,
// which the motion thread is handed and waited for: a busy machine delays each handing over, so
// the moves are no longer than what they show needs.
inline void run_scenario_moves(Machine& m) {
    move_to_xy(m, 0.2, 0.1, 150);
    move_to_xy(m, -0.3, 0.13, 300);
    move_to_xyz(m, 0.1, 0.05, -0.08, 200);
    down_up(m, 0.02, 200);
    move_to_xy(m, 0.04, -0.07, 1e9);
}

// Position, phases, directions and the last pattern, as `expected` has them.
inline void expect_same_end_state(const MachineState& got, const MachineState& expected) {
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        EXPECT_EQ(got.pos(axis), expected.pos(axis)) << "axis " << axis;
        EXPECT_EQ(got.phase_index[axis], expected.phase_index[axis]) << "axis " << axis;
        EXPECT_EQ(got.last_dir[axis], expected.last_dir[axis]) << "axis " << axis;
    }
    EXPECT_EQ(got.last_output, expected.last_output);
}

}  // namespace mirtak
