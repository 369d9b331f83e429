// The counting executor's closed form against the step-by-step count it replaces: every step
// paced on the counter's clock with the pumps and port accesses an estimate charges, the position
// added step by step, the phase moved on step by step. Moves of every kind must leave the same
// clock, steps, positions, phases and last pattern, to the tick and the bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/core_fixture.h"
#include "core/motion_scenarios.h"
#include "core/path_move.h"
#include "core/step_arithmetic.h"
#include "core/step_generator.h"

namespace mirtak {
namespace {

constexpr CountingCosts kCosts{1000, 700};

// The count as it was made step by step: each step one pump, the pacing wait with its own pump,
// the step's port accesses; moves walked run by run through lpt_out.
class StepByStepCounter : public MotionExecutor {
  public:
    bool run_steps(Machine& m, const StepRun& run) override {
        MachineState& s = m.state;
        const bool phase_drivers = run.wiring == Wiring::phase_drivers;
        const bool full_step = m.form.CheckBox12.checked();
        if (phase_drivers && full_step && s.phase_index[run.axis] % 2 == 0) {
            s.phase_index[run.axis] = 1;
        }
        const std::int64_t access =
            kCosts.port_access * ((m.form.CheckBox18.checked() ? 1 : 0) + (phase_drivers ? 3 : 4));
        const std::int64_t period = step_period_ticks(m, run.axis, run.speed, run.pacing);
        const double step_mm = run.sign / run.steps_per_mm;
        for (std::int64_t i = 1; i <= run.count; ++i) {
            clock += kCosts.pump;
            const std::int64_t entry = clock;
            clock += kCosts.pump;
            const std::int64_t due = pacing_deadline(stamp, period);
            clock = std::max(clock, due);
            stamp = next_pacing_stamp(run.pacing, entry, due);
            clock += access;
            if (phase_drivers) {
                s.phase_index[run.axis] =
                    advanced_phase(s.phase_index[run.axis], run.sign, full_step);
                s.last_output = phase_pattern[s.phase_index[run.axis]];
            } else {
                s.last_output = s.step_mask[run.axis];
            }
            ++steps[run.axis];
            s.pos(run.axis) += step_mm;
        }
        return true;
    }
    bool release_motors(Machine& /*m*/, int /*attempts*/) override { return true; }

    AxisTable<std::int64_t> steps{0, 0, 0};
    std::int64_t clock = 0;
    std::int64_t stamp = std::numeric_limits<std::int64_t>::min();
};

struct Gearing {
    const char* name;
    AxisTable<double> steps_per_mm;
    AxisTable<double> backlash_mm;
    bool step_dir;
    bool full_step;
    bool switches_tested;
};

void gear(Machine& m, const Gearing& g) {
    m.state.steps_per_mm = g.steps_per_mm;
    m.state.backlash_mm = g.backlash_mm;
    m.form.CheckBox20.set_checked(g.step_dir);
    m.form.CheckBox12.set_checked(g.full_step);
    m.form.CheckBox18.set_checked(g.switches_tested);
}

// Diagonals, steep and shallow lines, reversals that take up the backlash, long lines across
// many binades of the position (through 0 too), single axes, the plotting jobs' paired pacing and
// the G-code path's even one, and a speed too fast to wait for.
void run_moves(Machine& m) {
    move_to_xy(m, 10, 10, 20);
    move_to_xy(m, 10.5, 130, 15);
    move_to_xy(m, -140, 129.25, 30);
    move_to_xy(m, 3, -2, 40);
    move_to_xyz(m, 0.013, 7, -3.3, 12);
    move_to_xyz(m, 250.125, -0.3, 0, 500);
    down_up(m, 12.5, 8);
    down_up(m, -1, 8);
    move_along(m, 20, 30, -1, 18);
    move_along(m, 21, -40, 4, 6);
    move_along(m, 21, -40, 9, 6);
    move_along(m, -77.7, 1.25, 0.5, 45);
    move_to_xy(m, 0.0025, 0.005, 1e9);
    lpt_out(m, AXIS_X, 123457, 33);
}

TEST(CountedMoveTest, TheClosedFormGivesTheStepByStepCount) {
    const Gearing gearings[] = {
        {"alike, half steps", {400, 400, 400}, {0, 0, 0}, false, false, false},
        {"alike with backlash, full steps, switches",
         {200, 200, 200},
         {0.05, 0.1, 0.2},
         false,
         true,
         true},
        {"Step/Dir, reversed Y", {320, -320, 320}, {0.3, 0.01, 0}, true, false, false},
        {"geared apart", {400, 250, 1000}, {0.02, 0, 0.05}, false, false, false},
        {"fractional steps per mm", {78.74, 78.74, 157.48}, {0.1, 0.1, 0}, true, false, true},
    };
    for (const Gearing& g : gearings) {
        SCOPED_TRACE(g.name);
        CoreFixture walked;
        gear(walked.machine, g);
        StepByStepCounter walker;
        walked.machine.executor = &walker;
        run_moves(walked.machine);

        CoreFixture counted;
        gear(counted.machine, g);
        CountingExecutor counter(kCosts);
        counted.machine.executor = &counter;
        run_moves(counted.machine);

        EXPECT_EQ(counter.elapsed(), walker.clock);
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            EXPECT_EQ(counter.steps(axis), walker.steps[axis]) << "axis " << axis;
        }
        expect_same_end_state(counted.machine.state, walked.machine.state);
    }
}

// Repeated additions of a step, in every sign, size and binade crossing.
TEST(CountedMoveTest, APositionAdvancedAtOnceIsTheSumStepByStep) {
    struct Case {
        double start;
        double step;
        std::int64_t n;
    };
    const Case cases[] = {
        {0, 1 / 400.0, 200000},     {0, -1 / 400.0, 200000}, {-50, 1 / 78.74, 12000},
        {123.456, -1 / 3.0, 700},   {1e-9, 0.1, 5000},       {0.75, 0.125, 17},
        {1024, 0.5 / 1024, 100000}, {-0.0, 1 / 1000.0, 3},   {7, 1 / 320.0, 1},
    };
    for (const Case& c : cases) {
        double walked = c.start;
        for (std::int64_t i = 0; i < c.n; ++i) {
            walked += c.step;
        }
        EXPECT_EQ(advance_position(c.start, c.step, c.n), walked)
            << c.start << " + " << c.n << " x " << c.step;
    }
}

}  // namespace
}  // namespace mirtak
