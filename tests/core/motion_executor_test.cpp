// The counting executor against the inline one: the same moves, counted instead of made, must
// give the steps the simulated machine made and the end time of the inline run on a virtual clock
// that charges nothing but the pacing waits.

#include "core/motion_executor.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/core_fixture.h"
#include "core/motion_scenarios.h"

namespace mirtak {
namespace {

constexpr HeadlessHostOptions kPacingOnly{
    .real_time = false, .pump_cost_ns = 0, .port_access_cost_ns = 0};

TEST(MotionExecutorTest, CountingGivesTheInlineRunsStepsStateAndEndTime) {
    const MotionScenario cases[] = {
        {"half steps", false, false, false, false},
        {"full steps, motors released", false, true, true, false},
        {"Step/Dir, motors released", true, false, true, false},
    };
    for (const MotionScenario& w : cases) {
        SCOPED_TRACE(w.name);
        CoreFixture made(kPacingOnly);
        set_up_scenario(made, w);
        const std::int64_t start = made.host.now();
        run_scenario_moves(made.machine);
        const std::int64_t made_time = made.host.now() - start;
        ASSERT_FALSE(made.sim.accesses().empty());

        CoreFixture counted(kPacingOnly);
        set_up_scenario(counted, w);
        CountingExecutor counter;
        counted.machine.executor = &counter;
        const std::int64_t counted_start = counted.host.now();
        run_scenario_moves(counted.machine);

        EXPECT_TRUE(counted.sim.accesses().empty());
        EXPECT_EQ(counted.host.now(), counted_start) << "the counting run took host time";
        EXPECT_EQ(counter.elapsed(), made_time);
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            EXPECT_EQ(counter.steps(axis), made.sim.axis(axis).steps) << "axis " << axis;
        }
        expect_same_end_state(counted.machine.state, made.machine.state);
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
