// The counting executor against the inline one: the same moves, counted instead of made, must
// give the steps the simulated machine made and the end time of the inline run on a virtual clock
// that charges nothing but the pacing waits.

#include "core/motion_executor.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/core_fixture.h"

namespace mirtak {
namespace {

struct Wirings {
    const char* name;
    bool step_dir;
    bool full_step;
    bool release_after_moves;
};

constexpr HeadlessHostOptions kPacingOnly{
    .real_time = false, .pump_cost_ns = 0, .port_access_cost_ns = 0};

void set_up(CoreFixture& f, const Wirings& w) {
    Machine& m = f.machine;
    m.state.backlash_mm = {0.05, 0.1, 0.0};
    if (w.step_dir) {
        f.sim.set_step_dir_wiring({0, 1, 2, 4}, {0, 8, 16, 32});
        m.form.CheckBox20.set_checked(true);
    }
    m.form.CheckBox12.set_checked(w.full_step);
    m.form.CheckBox16.set_checked(w.release_after_moves);
    f.sim.clear_accesses();
}

// Reversals (with backlash), all three axes, speeds that pace and one too fast to wait for.
void run_moves(Machine& m) {
    move_to_xy(m, 10, 5, 20);
    move_to_xy(m, -3, 7.3, 5);
    move_to_xyz(m, 1, 2, -4, 8);
    down_up(m, 2, 3);
    move_to_xy(m, 0.4, -0.7, 1e9);
    lpt_out(m, AXIS_Y, -17, 0.5);
}

TEST(MotionExecutorTest, CountingGivesTheInlineRunsStepsStateAndEndTime) {
    const Wirings cases[] = {
        {"half steps", false, false, false},
        {"full steps, motors released", false, true, true},
        {"Step/Dir, motors released", true, false, true},
    };
    for (const Wirings& w : cases) {
        SCOPED_TRACE(w.name);
        CoreFixture made(kPacingOnly);
        set_up(made, w);
        const std::int64_t start = made.host.now();
        run_moves(made.machine);
        const std::int64_t made_time = made.host.now() - start;
        ASSERT_FALSE(made.sim.accesses().empty());

        CoreFixture counted(kPacingOnly);
        set_up(counted, w);
        CountingExecutor counter;
        counted.machine.executor = &counter;
        const std::int64_t counted_start = counted.host.now();
        run_moves(counted.machine);

        EXPECT_TRUE(counted.sim.accesses().empty());
        EXPECT_EQ(counted.host.now(), counted_start) << "the counting run took host time";
        EXPECT_EQ(counter.elapsed(), made_time);
        const MachineState& a = made.machine.state;
        const MachineState& b = counted.machine.state;
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            EXPECT_EQ(counter.steps(axis), made.sim.axis(axis).steps) << "axis " << axis;
            EXPECT_EQ(b.pos(axis), a.pos(axis)) << "axis " << axis;
            EXPECT_EQ(b.phase_index[axis], a.phase_index[axis]) << "axis " << axis;
            EXPECT_EQ(b.last_dir[axis], a.last_dir[axis]) << "axis " << axis;
        }
        EXPECT_EQ(b.last_output, a.last_output);
    }
}

TEST(MotionExecutorTest, CountingStopsWhereStopFlagIsSet) {
    CoreFixture f(kPacingOnly);
    CountingExecutor counter;
    f.machine.executor = &counter;
    lpt_out(f.machine, AXIS_X, 40, 5);
    f.machine.state.stop_flag = true;
    lpt_out(f.machine, AXIS_X, 40, 5);
    move_to_xy(f.machine, 20, 20, 5);
    EXPECT_EQ(counter.steps(AXIS_X), 40);
    EXPECT_EQ(counter.steps(AXIS_Y), 0);
    EXPECT_DOUBLE_EQ(f.machine.state.pos_x, 0.1);
}

}  // namespace
}  // namespace mirtak
