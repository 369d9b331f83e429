// The motion thread on the simulated machine against the inline executor: the same bytes in the
// same order, the same end state; STOP, a signal and a failed write end a run at its next step,
// and a limit switch refuses the step, all on the motion thread.

#include "core/motion_thread.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/core_fixture.h"
#include "core/motion_scenarios.h"
#include "core/termination_signals.h"

namespace mirtak {
namespace {

constexpr HeadlessHostOptions kRealClock{
    .real_time = true, .pump_cost_ns = 0, .port_access_cost_ns = 0};

TEST(MotionThreadTest, MakesExactlyTheInlineRunsBytesAndEndState) {
    const MotionScenario cases[] = {
        {"half steps", false, false, false, false},
        {"full steps, motors released", false, true, true, false},
        {"Step/Dir, motors released", true, false, true, false},
        {"a switch refuses X steps", false, false, false, true},
    };
    std::int64_t unrefused_x_steps = 0;
    for (const MotionScenario& c : cases) {
        SCOPED_TRACE(c.name);
        CoreFixture inline_run;
        set_up_scenario(inline_run, c);
        run_scenario_moves(inline_run.machine);

        CoreFixture threaded(kRealClock);
        MotionThread motion;
        threaded.machine.executor = &motion;
        threaded.machine.port_connection->share_between_threads();
        set_up_scenario(threaded, c);
        run_scenario_moves(threaded.machine);
        threaded.machine.executor = &inline_executor();

        EXPECT_EQ(threaded.data_writes(), inline_run.data_writes());
        expect_same_end_state(threaded.machine.state, inline_run.machine.state);
        EXPECT_EQ(threaded.sim.axis(AXIS_X).steps, inline_run.sim.axis(AXIS_X).steps);
        if (c.switch_in_the_way) {
            // The move toward -0.3 was refused at the switch, so X made fewer steps.
            EXPECT_LT(threaded.sim.axis(AXIS_X).steps, unrefused_x_steps);
        } else {
            unrefused_x_steps = inline_run.sim.axis(AXIS_X).steps;
        }
    }
}

// A step that a switch refuses ends the move and the job it belongs to, on either executor, and
// names the switch and the job file's line; outside a job only the axis's run ends and the move
// goes on with its other axis.
TEST(MotionThreadTest, ASwitchThatRefusesAStepOfAJobEndsItOnEitherExecutor) {
    for (const bool threaded : {false, true}) {
        for (const bool job : {false, true}) {
            SCOPED_TRACE(std::string(threaded ? "motion thread" : "inline") +
                         (job ? ", a job" : ", no job"));
            CoreFixture f(threaded ? kRealClock : HeadlessHostOptions{});
            MotionThread motion;
            if (threaded) {
                f.machine.executor = &motion;
                f.machine.port_connection->share_between_threads();
            }
            MachineState& s = f.machine.state;
            f.sim.set_negative_switch(AXIS_X, -1);
            f.machine.form.CheckBox18.set_checked(true);
            s.job_running = job;
            s.job_line = 7;
            move_to_xy(f.machine, -3, 1, 200);
            f.machine.executor = &inline_executor();

            EXPECT_DOUBLE_EQ(f.sim.coordinate_mm(AXIS_X), -1);
            EXPECT_EQ(s.stop_flag, job);
            if (job) {
                // X leads with three steps for each of Y: Y stopped a third of its way.
                EXPECT_NEAR(f.sim.coordinate_mm(AXIS_Y), 1.0 / 3, 0.01);
                EXPECT_EQ(s.stop_cause.kind, MachineState::StopCause::Kind::limit_switch);
                EXPECT_EQ(s.stop_cause.switch_name, "kX");
                EXPECT_EQ(s.stop_cause.line, 7u);
            } else {
                EXPECT_DOUBLE_EQ(f.sim.coordinate_mm(AXIS_Y), 1);
                EXPECT_EQ(s.stop_cause.kind, MachineState::StopCause::Kind::none);
            }
        }
    }
}

// The data writes after the moment `since`, from the simulated machine's record.
std::vector<std::uint8_t> writes_after(const CoreFixture& f, std::int64_t since) {
    std::vector<std::uint8_t> out;
    for (const RecordedAccess& a : f.data_write_accesses()) {
        if (a.time_ns > since) {
            out.push_back(a.value);
        }
    }
    return out;
}

// A long run on X (20 000 steps at 50 µs) that a nested action ends 20 ms in: `end` is the case,
// and with `release` the action then releases the motors as the STOP button does. Returns the
// writes that came after `end` had done its work.
struct EndedRun {
    std::vector<std::uint8_t> after;
    std::int64_t steps = 0;
};

EndedRun end_a_run(CoreFixture& f, const std::function<void(Machine&)>& end, bool release) {
    MotionThread motion;
    f.machine.executor = &motion;
    f.machine.port_connection->share_between_threads();
    std::int64_t ended = 0;
    f.host.schedule(
        [&] {
            end(f.machine);
            ended = f.host.now();
            if (release) {
                motors_off(f.machine);
            }
        },
        f.host.now() + 20'000'000, true);
    lpt_out(f.machine, AXIS_X, 20000, 1.8 / (400 * 50e-6));
    f.machine.executor = &inline_executor();
    return {writes_after(f, ended), f.sim.axis(AXIS_X).steps};
}

TEST(MotionThreadTest, StopEndsTheRunAtTheNextStepAndTheMotorsAreReleased) {
    CoreFixture f(kRealClock);
    const EndedRun r = end_a_run(
        f, [](Machine& m) { m.state.stop_flag = true; }, true);
    EXPECT_GT(r.steps, 0);
    EXPECT_LT(r.steps, 20000);
    // At most the step under way when the flag was set, then the release.
    ASSERT_GE(r.after.size(), 3u);
    ASSERT_LE(r.after.size(), 6u);
    const std::vector<std::uint8_t> release(r.after.end() - 3, r.after.end());
    EXPECT_EQ(release, (std::vector<std::uint8_t>{0x00, 0x70, 0x00}));
    EXPECT_TRUE(f.machine.state.stop_flag);
}

TEST(MotionThreadTest, AFailedWriteEndsTheRunAtOnceAndIsToldOnce) {
    CoreFixture f(kRealClock);
    f.machine.state.handler_depth = 1;
    // Under the port's access lock, as the motion thread's writes are.
    const EndedRun r = end_a_run(
        f,
        [&f](Machine& m) {
            const std::lock_guard<std::mutex> lock(m.port_connection->access_mutex());
            f.sim.set_fail_writes(true);
        },
        false);
    EXPECT_LT(r.steps, 20000);
    // The failed write is the last attempt: nothing reached the machine after it.
    EXPECT_LE(r.after.size(), 3u);
    int told = 0;
    for (const std::string& line : f.host.transcript()) {
        told += line.rfind("message: ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(told, 1);
}

// The interface thread reads the port while a run is on the motion thread, as the port panel and
// the switch display do: it gets the byte the steps last latched and the status the motion thread
// last read, and the machine sees no access of it, so the motion thread never waits for it.
TEST(MotionThreadTest, TheInterfaceThreadsReadsDuringARunMakeNoAccess) {
    CoreFixture f(kRealClock);
    MotionThread motion;
    f.machine.executor = &motion;
    TLptPortConnection& port = *f.machine.port_connection;
    port.share_between_threads();
    const auto accesses = [&] {
        const std::lock_guard<std::mutex> lock(port.access_mutex());
        return f.sim.accesses();
    };
    // As the switch display has before any run.
    ASSERT_TRUE(limit_x_free(f.machine));
    std::vector<RecordedAccess> before;
    std::vector<RecordedAccess> after;
    std::uint8_t data = 0;
    bool x_free = false;
    f.host.schedule(
        [&] {
            before = accesses();
            data = port.ReadRegister(LPT_SEL_2, LPT_DATA);
            x_free = limit_x_free(f.machine);
            after = accesses();
        },
        f.host.now() + 20'000'000, true);
    lpt_out(f.machine, AXIS_X, 2000, 1.8 / (400 * 50e-6));
    f.machine.executor = &inline_executor();

    ASSERT_FALSE(before.empty());
    // The motion thread goes on stepping meanwhile, and its steps and its status read may fall
    // between the two looks; a read of the data register is the interface thread's alone.
    ASSERT_GE(after.size(), before.size());
    for (std::size_t i = before.size(); i < after.size(); ++i) {
        EXPECT_FALSE(!after[i].write && after[i].address == (LPT_SEL_2 | LPT_DATA));
    }
    // The byte read is one the latch held while the interface thread looked: the last written
    // before its first look, or one written between its two looks.
    std::vector<std::uint8_t> latched;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i].write && after[i].address == (LPT_SEL_2 | LPT_DATA)) {
            if (i < before.size()) {
                latched.assign(1, after[i].value);
            } else {
                latched.push_back(after[i].value);
            }
        }
    }
    EXPECT_NE(std::find(latched.begin(), latched.end(), data), latched.end());
    // Away from its switch: the status read before the run says so.
    EXPECT_TRUE(x_free);
    // The status asked for was read once more, on the motion thread, after the next step.
    int status_reads_in_run = 0;
    for (std::size_t i = before.size(); i < f.sim.accesses().size(); ++i) {
        const RecordedAccess& a = f.sim.accesses()[i];
        status_reads_in_run += !a.write && a.address == (LPT_SEL_2 | LPT_STATUS) ? 1 : 0;
    }
    EXPECT_EQ(status_reads_in_run, 1);
    EXPECT_EQ(f.sim.axis(AXIS_X).steps, 2000);
}

// A signal is the process's for good, so it is sent in a child of its own.
TEST(MotionThreadTest, ASignalEndsTheRunAtTheNextStep) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        install_termination_handlers();
        CoreFixture f(kRealClock);
        const EndedRun r = end_a_run(
            f, [](Machine&) { std::raise(SIGTERM); }, true);
        const bool ended = r.steps > 0 && r.steps < 20000 && r.after.size() >= 3 &&
                           r.after.size() <= 6 && f.machine.state.stop_flag &&
                           r.after[r.after.size() - 2] == 0x70 && r.after.back() == 0x00;
        _exit(ended ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace mirtak
