/*
 * Drives lpt_out and motors_off against a simulated machine with its own clock and checks the
 * bytes on the port, their timing, and the position, direction and phase kept in the state. A run
 * passes through backlash take-up, the pacing wait, the optional switch check and then the writes
 * of each step, and the tests interrupt it at several of these points. The pacing wait pumps
 * events, so another motion or a stop can run inside it; both share the last step stamp and the
 * stop flag with the run that waits. Recorded accesses are cleared just before the part under
 * test, so that only its bytes are compared.
 */
#include "core/step_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace mirtak {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Simulated nanoseconds charged for one pump or one port access in the tests that compare times
// exactly.
constexpr std::int64_t kCostNs = 1000;

// The speed at which one step of an axis with 400 steps per mm takes `period_ns`.
double speed_for_period(std::int64_t period_ns) {
    // Solves period = 1.8 / (steps per mm * speed) for the speed. For 4,500,000 ns: 1.8 / (400 *
    // 0.0045) = 1 mm/s; for 100,000 ns it is 45 mm/s.
    return 1.8 / (400 * (period_ns * 1e-9));
}

// Step/Dir wiring with X's STEP on data line 5 (mask 16) and its DIR on line 6 (mask 32), Y and Z
// on lines of their own.
void wire_step_dir(CoreFixture& core, int x_step = 16, int x_dir = 32) {
    MachineState& s = core.machine.state;
    s.step_mask = {x_step, 1, 4};
    s.dir_mask = {x_dir, 2, 8};
    // The simulator must get the same lines as the state, or it would read the pulses on other
    // bits. Its tables have a zero entry ahead of X, which the state's masks lack.
    core.sim.set_step_dir_wiring({0, static_cast<std::uint8_t>(x_step), 1, 4},
                                 {0, static_cast<std::uint8_t>(x_dir), 2, 8});
    core.machine.form.CheckBox20.set_checked(true);
}

TEST(StepGeneratorTest, PhaseStepLatchesThePatternWithAndWithoutTheSpindle) {
    for (const int spindle : {0, 128}) {
        CoreFixture core;
        core.machine.state.phase_index[AXIS_X] = 2;
        core.machine.state.spindle_bits = spindle;
        lpt_out(core.machine, AXIS_X, 1, 5);
        // The pattern goes out first, then again with X's latch bit 0x10, then without it, so the
        // data lines are steady around the latch pulse. The spindle's 128 is carried in all three
        // bytes; otherwise each step would switch it off for a moment.
        const Bytes expected = spindle == 0 ? Bytes{0x02, 0x12, 0x02} : Bytes{0x82, 0x92, 0x82};
        EXPECT_EQ(core.data_writes(), expected) << "spindle " << spindle;
        EXPECT_EQ(core.machine.state.phase_index[AXIS_X], 3);
        // The remembered output is the bare pattern, without the spindle bit, in both cases.
        EXPECT_EQ(core.machine.state.last_output, 2);
        EXPECT_EQ(core.sim.driver_pattern(AXIS_X), 2);
        EXPECT_EQ(core.sim.spindle_on(), spindle != 0);
    }
}

TEST(StepGeneratorTest, StepDirPulsesStepWithDirectionSetFirst) {
    CoreFixture core;
    wire_step_dir(core);
    lpt_out(core.machine, AXIS_X, 1, 5);
    // DIR (0x20) is up one write before STEP joins it (0x30) and stays up until STEP has fallen,
    // so the driver never sees the direction change during a pulse.
    EXPECT_EQ(core.data_writes(), (Bytes{0x20, 0x30, 0x20, 0x00}));
    EXPECT_EQ(core.sim.axis(AXIS_X).position, 1);
    core.sim.clear_accesses();
    lpt_out(core.machine, AXIS_X, -1, 5);
    // The negative direction leaves DIR low, so only STEP shows. There are still four writes, the
    // same as for a positive step.
    EXPECT_EQ(core.data_writes(), (Bytes{0x00, 0x10, 0x00, 0x00}));
    EXPECT_EQ(core.sim.axis(AXIS_X).position, 0);
    EXPECT_EQ(core.machine.state.last_output, 16);
}

TEST(StepGeneratorTest, TwoLinesOnOneBitGiveCarriedSumsNotOredBits) {
    struct Case {
        int spindle;
        Bytes expected;
    };
    for (const Case& c : {Case{0, {16, 32, 16, 0}}, Case{128, {144, 160, 144, 128}}}) {
        CoreFixture core;
        // STEP and DIR both get mask 16. Adding them gives 16 + 16 = 32, which moves to the next
        // line; a bitwise OR would have stayed at 16.
        wire_step_dir(core, 16, 16);
        core.machine.state.spindle_bits = c.spindle;
        lpt_out(core.machine, AXIS_X, 1, 5);
        EXPECT_EQ(core.data_writes(), c.expected) << "spindle " << c.spindle;
    }
}

TEST(StepGeneratorTest, BacklashIsTakenUpOnReversalAndTakenOutOfThePosition) {
    struct Case {
        int last_dir;
        std::int32_t steps;
        std::int64_t motor_steps;
        double moved_mm;
        bool step_dir;
    };
    const Case cases[] = {
        {-1, 10, 50, 0.025, false}, {1, -10, 50, -0.025, false}, {1, 10, 10, 0.025, false},
        {-1, 10, 50, 0.025, true},  {1, -10, 50, -0.025, true},
    };
    for (const Case& c : cases) {
        CoreFixture core;
        if (c.step_dir) {
            wire_step_dir(core);
        }
        MachineState& s = core.machine.state;
        // 0.1 mm at 400 steps per mm is 40 steps. A run of 10 that reverses therefore turns the
        // motor 50 steps, and one that keeps its direction turns it 10.
        s.backlash_mm[AXIS_X] = 0.1;
        s.last_dir[AXIS_X] = c.last_dir;
        s.pos_x = 3;
        lpt_out(core.machine, AXIS_X, c.steps, 20);
        const std::string label = "last_dir " + std::to_string(c.last_dir) + " steps " +
                                  std::to_string(c.steps) + (c.step_dir ? " step/dir" : " phase");
        EXPECT_EQ(core.sim.axis(AXIS_X).steps, c.motor_steps) << label;
        // A step takes four writes with Step/Dir and three with phases, so 50 motor steps make 200
        // or 150 bytes.
        EXPECT_EQ(core.data_writes().size(),
                  static_cast<std::size_t>(c.motor_steps * (c.step_dir ? 4 : 3)))
            << label;
        // Only the requested steps count as travel: 10 / 400 = 0.025 mm, whether or not 40 more
        // were spent on backlash.
        EXPECT_NEAR(s.pos_x, 3 + c.moved_mm, 1e-9) << label;
        EXPECT_EQ(s.last_dir[AXIS_X], c.steps > 0 ? 1 : -1) << label;
        EXPECT_EQ(core.machine.form.Gauge1.progress(), 100) << label;
    }
}

TEST(StepGeneratorTest, StepsComeInPairsBecauseTheStampIsTheEntryTime) {
    CoreFixture core({.real_time = false, .pump_cost_ns = kCostNs, .port_access_cost_ns = kCostNs});
    constexpr std::int64_t period = 100'000;
    lpt_out(core.machine, AXIS_X, 7, speed_for_period(period));
    const auto writes = core.data_write_accesses();
    ASSERT_EQ(writes.size(), 21u);
    // A step that waited leaves a stamp that is already old, so the next one goes at once.
    const std::int64_t waited = period - kCostNs;
    // The stamp is taken on entering the pacing, before the wait. After a wait it is already
    // almost a period old, so the next step is due at once: its gap is five charges of 1,000 ns,
    // three of them the previous step's writes. The step after that finds a fresh stamp and waits
    // again, hence the alternation.
    const std::int64_t at_once = 2 * kCostNs + 3 * kCostNs;
    for (std::size_t step = 1; step < 7; ++step) {
        const std::int64_t gap = writes[3 * step].time_ns - writes[3 * (step - 1)].time_ns;
        EXPECT_EQ(gap, step % 2 == 1 ? waited : at_once) << "step " << step + 1;
    }
}

TEST(StepGeneratorTest, FirstCallAfterStartUpAndCallsAfterIdleTimeDoNotWait) {
    CoreFixture core;
    constexpr std::int64_t period = 4'500'000;  // 1 mm/s at 400 steps per mm
    std::int64_t start = core.host.now();
    lpt_out(core.machine, AXIS_X, 1, 1);
    EXPECT_LT(core.data_write_accesses().front().time_ns - start, period / 100);

    // Two periods of idling make the stamp older than one period, so nothing is left to wait for.
    core.host.idle(2 * period);
    core.sim.clear_accesses();
    start = core.host.now();
    lpt_out(core.machine, AXIS_X, 1, 1);
    EXPECT_LT(core.data_write_accesses().front().time_ns - start, period / 100);
}

TEST(StepGeneratorTest, TrippedSwitchStopsTheRunAndKeepsBacklashAndDirection) {
    struct Case {
        double steps_per_mm;
        bool upper;  // the common upper switch, else the axis's negative one
        bool step_dir;
    };
    // 5 steps reach the switch at 4.5 steps; the 6th is refused. With the motor reversed,
    // a positive count lowers the coordinate and the X switch guards it.
    for (const Case& c :
         {Case{400, true, false}, Case{400, true, true}, Case{-400, false, false}}) {
        CoreFixture core;
        if (c.step_dir) {
            wire_step_dir(core);
        }
        MachineState& s = core.machine.state;
        s.steps_per_mm[AXIS_X] = c.steps_per_mm;
        // Keeps the simulated axis on the same scale and sign as the state, so that the switch
        // position in mm falls at 4.5 steps in either direction.
        core.sim.set_units_per_mm(AXIS_X, c.steps_per_mm);
        core.machine.form.CheckBox18.set_checked(true);
        // The positive cases start with a reversal worth 2 steps, making the run 12 long; the
        // reversed motor has no backlash and runs 10.
        const int backlash_steps = c.steps_per_mm > 0 ? 2 : 0;
        s.backlash_mm[AXIS_X] = backlash_steps / 400.0;
        s.last_dir[AXIS_X] = backlash_steps > 0 ? -1 : 1;
        if (c.upper) {
            core.sim.set_upper_switch(AXIS_X, 0.01125);
        } else {
            core.sim.set_negative_switch(AXIS_X, -0.01125);
        }
        lpt_out(core.machine, AXIS_X, 10, 20);
        const std::string label = std::to_string(c.steps_per_mm) + (c.step_dir ? " step/dir" : "");
        EXPECT_EQ(core.sim.axis(AXIS_X).steps, 5) << label;
        // All five motor steps count here: 5 / 400 = 0.0125 mm. The stopped run neither subtracts
        // the 2 backlash steps nor turns last_dir round.
        EXPECT_NEAR(s.pos_x, c.steps_per_mm > 0 ? 0.0125 : -0.0125, 1e-12) << label;
        EXPECT_EQ(s.last_dir[AXIS_X], backlash_steps > 0 ? -1 : 1) << label;
        // The gauge has already counted the refused sixth step: 600 / 12 = 50 with backlash, 600 /
        // 10 = 60 without.
        EXPECT_EQ(core.machine.form.Gauge1.progress(), 6 * 100 / (10 + backlash_steps)) << label;
        if (!c.step_dir) {
            // Five half-steps on from index 1: the refused step leaves the index where the motor
            // stands.
            EXPECT_EQ(s.phase_index[AXIS_X], 6) << label;
        }
    }
}

TEST(StepGeneratorTest, FreeSwitchesLetTheWholeRunThrough) {
    CoreFixture core;
    core.machine.form.CheckBox18.set_checked(true);
    core.sim.set_upper_switch(AXIS_Y, 1);
    core.sim.set_negative_switch(AXIS_Y, -1);
    lpt_out(core.machine, AXIS_Y, 40, 20);
    // 40 steps up reach 0.1 mm and 80 back reach -0.1 mm, both well inside the switches at 1 mm
    // and -1 mm.
    lpt_out(core.machine, AXIS_Y, -80, 20);
    EXPECT_EQ(core.sim.axis(AXIS_Y).position, -40);
    EXPECT_NEAR(core.machine.state.pos_y, -0.1, 1e-12);
}

TEST(StepGeneratorTest, PhaseIndexWrapsInHalfAndFullStepMode) {
    struct Case {
        bool full_step;
        int start;
        std::int32_t steps;
        int index;
        std::uint8_t pattern;
    };
    // Half steps walk the indices 1 to 8 and wrap at both ends; full steps use the odd ones, so 7
    // goes on to 1. An even index left over from half stepping is treated as 1: from 4, forward
    // gives 3 and backward gives 7.
    const Case cases[] = {
        {false, 8, 1, 1, 1}, {false, 1, -1, 8, 9}, {true, 7, 1, 1, 1},
        {true, 1, -1, 7, 8}, {true, 4, 1, 3, 2},   {true, 4, -1, 7, 8},
    };
    for (const Case& c : cases) {
        CoreFixture core;
        core.machine.form.CheckBox12.set_checked(c.full_step);
        core.machine.state.phase_index[AXIS_Y] = c.start;
        lpt_out(core.machine, AXIS_Y, c.steps, 5);
        const std::string label = std::string(c.full_step ? "full" : "half") + " from " +
                                  std::to_string(c.start) + " by " + std::to_string(c.steps);
        EXPECT_EQ(core.machine.state.phase_index[AXIS_Y], c.index) << label;
        ASSERT_EQ(core.data_writes().size(), 3u) << label;
        EXPECT_EQ(core.data_writes()[0], c.pattern) << label;
        // The second byte adds Y's latch bit, 32, to the same pattern.
        EXPECT_EQ(core.data_writes()[1], c.pattern + 32) << label;
    }
}

TEST(StepGeneratorTest, MotorFollowsHalfAndFullStepRunsWithoutFaults) {
    for (const bool full_step : {false, true}) {
        CoreFixture core;
        core.machine.form.CheckBox12.set_checked(full_step);
        const std::int64_t faults = core.sim.axis(AXIS_Z).faults;
        lpt_out(core.machine, AXIS_Z, 1, 5);
        // The base position is read after a first step, so whatever that step did to the motor
        // does not enter the counts.
        const std::int64_t start = core.sim.axis(AXIS_Z).position;
        lpt_out(core.machine, AXIS_Z, 21, 5);
        const int per_step = full_step ? 2 : 1;
        EXPECT_EQ(core.sim.axis(AXIS_Z).position - start, 21 * per_step) << full_step;
        // One step more than the run before, so the motor must end one step below the base. The
        // simulator counts half-steps, which makes that 1 or 2.
        lpt_out(core.machine, AXIS_Z, -22, 5);
        EXPECT_EQ(core.sim.axis(AXIS_Z).position - start, -per_step) << full_step;
        EXPECT_EQ(core.sim.axis(AXIS_Z).faults, faults) << full_step;
    }
}

TEST(StepGeneratorTest, MotorsOffWaitsOneSlowXPeriodThenReleasesWithoutAStrayStep) {
    for (const bool step_dir : {false, true}) {
        CoreFixture core;
        if (step_dir) {
            wire_step_dir(core);
        }
        MachineState& s = core.machine.state;
        // The spindle on, as its box switches it: the step's bytes carry bit 7.
        s.spindle_bits = 128;
        lpt_out(core.machine, AXIS_X, 1, 50);
        // Both values are kept from before the release: the wait is measured from this stamp, and
        // the release must not move the phase index.
        const std::int64_t stamp = s.last_step_stamp;
        const int index = s.phase_index[AXIS_X];
        core.sim.clear_accesses();
        const std::int64_t x_before = core.sim.axis(AXIS_X).position;
        motors_off(core.machine);
        // Step/Dir: X STEP on bit 4 stays low, or the release would be an untracked X step.
        const Bytes release = step_dir ? Bytes{0x00, 0x60, 0x00} : Bytes{0x00, 0x70, 0x00};
        // Zero is latched into all three axes at once, 0x70 being the three latch bits together.
        // No byte carries bit 7, so the spindle stops on the port too, though spindle_bits keeps
        // 128.
        EXPECT_EQ(core.data_writes(), release) << step_dir;
        EXPECT_EQ(core.sim.axis(AXIS_X).position, x_before) << step_dir;
        // 1.8 / (400 * 0.6) = 0.0075 s. The step before ran at 50 mm/s, so a wait of this length
        // shows that the release uses its own slow speed.
        constexpr std::int64_t period = 7'500'000;  // X at 0.6 mm/s, 400 steps per mm
        const std::int64_t first = core.data_write_accesses().front().time_ns;
        EXPECT_GE(first, stamp + period) << step_dir;
        EXPECT_LT(first, stamp + period + 10 * kCostNs) << step_dir;
        EXPECT_FALSE(core.sim.spindle_on()) << step_dir;
        EXPECT_EQ(s.spindle_bits, 128) << step_dir;
        EXPECT_EQ(s.phase_index[AXIS_X], index) << step_dir;
        if (!step_dir) {
            EXPECT_EQ(core.sim.driver_pattern(AXIS_X), 0);
        }
    }
}

TEST(StepGeneratorTest, StopBeforeTheRunChangesNothing) {
    CoreFixture core;
    MachineState& s = core.machine.state;
    s.stop_flag = true;
    // A reversal with backlash is prepared on purpose: without the stop this call would write 50
    // steps and turn the direction round.
    s.last_dir[AXIS_X] = -1;
    s.backlash_mm[AXIS_X] = 0.1;
    lpt_out(core.machine, AXIS_X, 10, 5);
    EXPECT_TRUE(core.data_writes().empty());
    EXPECT_EQ(s.pos_x, 0);
    EXPECT_EQ(s.last_dir[AXIS_X], -1);
}

TEST(StepGeneratorTest, StopDuringTheRunStillCorrectsTheWholeBacklash) {
    CoreFixture core;
    MachineState& s = core.machine.state;
    s.last_dir[AXIS_X] = -1;
    s.backlash_mm[AXIS_X] = 0.1;  // 40 steps
    // Steps come in pairs, about two to a period, so a stop after 60 periods falls beyond the 40
    // backlash steps and before the 140th step.
    core.host.schedule([&s] { s.stop_flag = true; }, core.host.now() + 60 * 100'000, true);
    lpt_out(core.machine, AXIS_X, 100, speed_for_period(100'000));
    const std::int64_t made = core.sim.axis(AXIS_X).steps;
    EXPECT_GT(made, 40);
    EXPECT_LT(made, 140);
    // The full 40 steps are taken off although the run was cut short, and last_dir turns, so the
    // next run in this direction adds no backlash.
    EXPECT_NEAR(s.pos_x, (made - 40) / 400.0, 1e-12);
    EXPECT_EQ(s.last_dir[AXIS_X], 1);
    EXPECT_LT(core.machine.form.Gauge1.progress(), 100);
}

TEST(StepGeneratorTest, AStopInsideThePacingWaitWritesNoStepAfterIt) {
    // Each way a motion is stopped from inside a step's pacing wait: the STOP button releasing
    // the motors, and a nested run whose step byte the port would not take. The step that was
    // waiting must not follow: it would latch a pattern into the released X coils.
    struct Case {
        std::string label;
        bool step_dir;
        bool stop_button;
        Bytes writes;  // what reaches the port from the stop on
    };
    const Case cases[] = {
        {"STOP, phase", false, true, {0x00, 0x70, 0x00}},
        {"STOP, step/dir", true, true, {0x00, 0x60, 0x00}},
        {"failed write, phase", false, false, {}},
        {"failed write, step/dir", true, false, {}},
    };
    constexpr std::int64_t period = 4'500'000;  // 400 steps per mm at 1 mm/s
    for (const Case& c : cases) {
        CoreFixture core;
        if (c.step_dir) {
            wire_step_dir(core);
        }
        Machine& m = core.machine;
        // Leaves an old stamp behind, so the first step of the long run goes at once and its
        // second has to wait.
        lpt_out(m, AXIS_X, 2, 1);
        std::int64_t steps = 0;
        double pos = 0;
        const auto stop = [&] {
            // The step count and position are taken at the moment of the stop, because the checks
            // afterwards demand that neither changes again.
            steps = core.sim.axis(AXIS_X).steps;
            pos = m.state.pos_x;
            core.sim.clear_accesses();
            if (c.stop_button) {
                m.state.stop_flag = true;
                motors_off(m);
            } else {
                core.sim.set_fail_writes(true);
                lpt_out(m, AXIS_Y, 1, 1);
                // Writes work again before the waiting X step resumes. If that step followed after
                // all, its bytes would reach the port and be recorded.
                core.sim.set_fail_writes(false);
            }
        };
        // Half of the 4.5 ms period puts the stop in the middle of the second step's wait.
        core.host.schedule(stop, core.host.now() + period / 2, true);
        lpt_out(m, AXIS_X, 10, 1);
        EXPECT_TRUE(m.state.stop_flag) << c.label;
        EXPECT_EQ(core.data_writes(), c.writes) << c.label;
        EXPECT_EQ(core.sim.axis(AXIS_X).steps, steps) << c.label;
        EXPECT_EQ(m.state.pos_x, pos) << c.label;
    }
}

TEST(StepGeneratorTest, ZeroStepCountDoesNothingEvenWhenReversing) {
    CoreFixture core;
    MachineState& s = core.machine.state;
    // Backlash worth 40 steps is set, so a call that looked at it before the count could still
    // move the motor.
    s.backlash_mm[AXIS_X] = 0.1;
    lpt_out(core.machine, AXIS_X, 0, 5);
    EXPECT_TRUE(core.data_writes().empty());
    EXPECT_EQ(s.last_dir[AXIS_X], 1);
    EXPECT_EQ(s.pos_x, 0);
}

TEST(StepGeneratorTest, UnpaceableRunMakesNoStepTellsWhyAndStopsTheMotion) {
    struct Case {
        double speed;
        double steps_per_mm;
        std::string message;
    };
    const std::string speed_message = "message: Скорость должна быть больше нуля";
    // Without a speed above zero and a step count other than zero, 1.8 / (steps per mm * speed) is
    // no usable period. NaN needs a case of its own because a comparison such as speed <= 0 is
    // false for it.
    const Case cases[] = {
        {0, 400, speed_message},
        {-2, 400, speed_message},
        {std::nan(""), 400, speed_message},
        {5, 0, "message: Число шагов на мм не может быть равно 0"},
    };
    for (const Case& c : cases) {
        CoreFixture core;
        MachineState& s = core.machine.state;
        s.steps_per_mm[AXIS_X] = c.steps_per_mm;
        s.last_dir[AXIS_X] = -1;
        lpt_out(core.machine, AXIS_X, 10, c.speed);
        const std::string label = std::to_string(c.speed) + " " + std::to_string(c.steps_per_mm);
        EXPECT_TRUE(core.data_writes().empty()) << label;
        EXPECT_EQ(core.host.transcript(), std::vector<std::string>{c.message}) << label;
        // The flag is raised as well, so the rest of the motion that asked for this run does not
        // go on from a wrong position.
        EXPECT_TRUE(s.stop_flag) << label;
        EXPECT_EQ(s.pos_x, 0) << label;
        EXPECT_EQ(s.last_dir[AXIS_X], -1) << label;
    }
}

TEST(StepGeneratorTest, PacingWithoutAPeriodPumpsOnceAndDoesNotWait) {
    CoreFixture core({.real_time = false, .pump_cost_ns = kCostNs, .port_access_cost_ns = kCostNs});
    // With zero steps per mm the slow X period of the release cannot be worked out. The motors
    // must be released all the same, without an endless wait.
    core.machine.state.steps_per_mm[AXIS_X] = 0;
    const std::int64_t start = core.host.now();
    const std::int64_t pumps = core.host.pumps();
    motors_off(core.machine);
    EXPECT_EQ(core.data_writes(), (Bytes{0x00, 0x70, 0x00}));
    EXPECT_EQ(core.host.pumps() - pumps, 1);
    // One pump and three writes at 1,000 ns each: 4,000 ns in all.
    EXPECT_EQ(core.host.now() - start, kCostNs + 3 * kCostNs);
    // The stamp equals the time of the call, not the time after the pump.
    EXPECT_EQ(core.machine.state.last_step_stamp, start);
}

}  // namespace
}  // namespace mirtak

namespace mirtak {
namespace {

TEST(StepGeneratorTest, AStepIsPacedFromTheLastStepOfAMotionNestedInItsWait) {
    CoreFixture core;
    constexpr std::int64_t period = 4'500'000;  // 400 steps per mm at 1 mm/s
    lpt_out(core.machine, AXIS_X, 1, 1);
    // A jog on Y arrives one millisecond into the next X step's wait and makes its own step.
    std::int64_t nested_start = 0;
    core.host.schedule(
        [&core, &nested_start] {
            nested_start = core.host.now();
            // This run moves the shared stamp forward while the X step is still waiting, so that
            // step has to look at the stamp again after its wait.
            lpt_out(core.machine, AXIS_Y, 1, 1);
        },
        core.host.now() + 1'000'000, true);
    core.sim.clear_accesses();
    lpt_out(core.machine, AXIS_X, 1, 1);
    ASSERT_EQ(core.sim.axis(AXIS_Y).steps, 1);
    const std::vector<RecordedAccess> writes = core.data_write_accesses();
    ASSERT_EQ(writes.size(), 6u);  // three bytes of the Y step, then three of the X step
    // 0x70 picks out the three latch bits: 0x20 marks the byte as Y's and 0x10, in the second
    // group, as X's.
    EXPECT_EQ(writes[1].value & 0x70, 0x20);
    EXPECT_EQ(writes[4].value & 0x70, 0x10);
    // X may go only a whole period after the jog began, about 1 + 4.5 = 5.5 ms into its wait.
    // Paced from its own earlier step it would follow the Y step at once, after about 4.5 ms.
    EXPECT_GE(writes[3].time_ns, nested_start + period);
}

}  // namespace
}  // namespace mirtak
