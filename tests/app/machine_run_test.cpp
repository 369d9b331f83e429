// The run gears the simulated machine as the settings say: at start-up from cfg.ini, and again
// as soon as a setting it follows changes, whichever control changed it.

#include "app/machine_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "core/headless_host.h"
#include "core/step_generator.h"
#include "port/lpt_constants.h"
#include "port/simulated_machine.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

// Motor units per mm of X as the simulated machine counts them: 40 steps X+, then the motor's
// way over the way the machine shows in mm.
double x_units_per_mm(MachineRun& run) {
    SimulatedMachine& sim = *run.simulated_machine();
    const double start_units = static_cast<double>(sim.axis(AXIS_X).position);
    const double start_mm = sim.coordinate_mm(AXIS_X);
    lpt_out(run.machine(), AXIS_X, 40, 5);
    return (static_cast<double>(sim.axis(AXIS_X).position) - start_units) /
           (sim.coordinate_mm(AXIS_X) - start_mm);
}

TEST(MachineRunTest, TheSimulatedMachineFollowsTheSettingsAsTheyChange) {
    struct Case {
        std::string name;
        std::string cfg_extra;
        std::function<void(MainForm&)> change;
        bool step_dir;
        double units_per_mm;
    };
    const Case cases[] = {
        {"phase drivers from cfg.ini", "", [](MainForm&) {}, false, 400},
        {"Step/Dir drivers from cfg.ini", "st/dir=1\n", [](MainForm&) {}, true, 400},
        {"full steps from cfg.ini", "ful_st=1\n", [](MainForm&) {}, false, 800},
        {"Step/Dir box clicked", "", [](MainForm& f) { f.CheckBox20.operator_click(); }, true, 400},
        {"Step/Dir box set from code", "st/dir=1\n",
         [](MainForm& f) { f.CheckBox20.set_checked(false); }, false, 400},
        {"full-step box clicked", "", [](MainForm& f) { f.CheckBox12.operator_click(); }, false,
         800},
        {"full steps do not count for Step/Dir drivers", "st/dir=1\n",
         [](MainForm& f) { f.CheckBox12.operator_click(); }, true, 400},
        {"steps per mm applied", "",
         [](MainForm& f) {
             f.Edit1.set_text("200");
             f.Button9.operator_click();
         },
         false, 200},
        {"steps per mm typed but not applied", "", [](MainForm& f) { f.Edit1.set_text("200"); },
         false, 400},
    };
    for (const Case& c : cases) {
        const TempFolder dir;
        dir.write("cfg.ini", "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\n" +
                                 c.cfg_extra);
        HeadlessHost host;
        MachineRun run(host, dir.path(), RunPort{make_simulated_channel()});
        run.start();
        c.change(run.machine().form);
        EXPECT_EQ(run.simulated_machine()->step_dir_wiring(), c.step_dir) << c.name;
        // The port detection left the phase drivers latched anywhere: latch pattern 1 into all
        // three, where the machine state says the motors stand.
        run.simulated_machine()->write(LPT_SEL_2 | LPT_DATA, 1 + 16 + 32 + 64);
        run.simulated_machine()->write(LPT_SEL_2 | LPT_DATA, 1);
        EXPECT_DOUBLE_EQ(x_units_per_mm(run), c.units_per_mm) << c.name;
    }
}

// The motors modelled from the run's port reach the simulated machine after start-up and keep
// their model and count through a change of the settings; the work table shows what they lost,
// and only while they are modelled.
TEST(MachineRunTest, TheWorkTableCountsTheStepsTheModelledMotorsLose) {
    for (const bool modelled : {true, false}) {
        SCOPED_TRACE(modelled ? "modelled" : "not modelled");
        const TempFolder dir;
        dir.write("cfg.ini", "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\n");
        HeadlessHost host;
        RunPort port{make_simulated_channel()};
        if (modelled) {
            port.motors[0] = MotorLimits{10, 500, 60};
        }
        MachineRun run(host, dir.path(), std::move(port));
        run.start();
        SimulatedMachine& sim = *run.simulated_machine();
        const Label& lost_label = run.forms().Rab_stol.Label3;
        EXPECT_FALSE(lost_label.visible());
        const std::int64_t from = sim.axis(AXIS_X).position;
        // 50 mm/s from standstill, with no ramp: more than the motor follows.
        lpt_out(run.machine(), AXIS_X, 40, 50);
        run.machine().form.CheckBox12.operator_click();
        lpt_out(run.machine(), AXIS_X, 40, 50);
        run.app().table.view_xyz();
        const std::int64_t lost = sim.lost_steps(AXIS_X);
        EXPECT_EQ(lost > 0, modelled);
        EXPECT_EQ(sim.motor(AXIS_X).has_value(), modelled);
        EXPECT_FALSE(sim.motor(AXIS_Y).has_value());
        // 40 half-steps, then 40 full steps of two; each lost step leaves the motor where it was.
        EXPECT_EQ(sim.axis(AXIS_X).steps + lost, 80);
        EXPECT_EQ(sim.axis(AXIS_X).position - from == 120, !modelled);
        EXPECT_EQ(lost_label.visible(), modelled);
        if (modelled) {
            EXPECT_EQ(lost_label.caption(),
                      "потеряно шагов: X=" + std::to_string(lost) + " Y=0 Z=0");
        }
    }
}

// With the steps on a motion thread, the log's timed flush during a run takes no lock the motion
// thread takes (the interface thread, put aside while it held one, would hold a step back): the
// lines are handed on by the motion thread with its next one, and none is lost.
TEST(MachineRunTest, APortLogFlushDuringAMotionRunLeavesTheAccessLockAloneAndLosesNoLine) {
    const TempFolder dir;
    dir.write("cfg.ini", "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\n");
    HeadlessHost host({.real_time = true, .pump_cost_ns = 0, .port_access_cost_ns = 0});
    std::mutex written_mutex;
    std::string written;
    std::atomic<long> accesses{0};
    RunPort port{make_simulated_channel()};
    port.log = [&](std::string_view lines) {
        const std::lock_guard<std::mutex> lock(written_mutex);
        written.append(lines);
    };
    port.log_writing = PortLog::Writing::own_thread;
    port.on_access = [&](const Machine&, const PortAccess&) { ++accesses; };
    const auto written_size = [&] {
        const std::lock_guard<std::mutex> lock(written_mutex);
        return written.size();
    };
    {
        MachineRun run(host, dir.path(), std::move(port));
        run.start();
        run.make_steps_on_a_motion_thread();
        TLptPortConnection& connection = *run.machine().port_connection;
        bool lock_was_free_for_the_flush = false;
        bool lines_came_during_the_run = false;
        host.schedule(
            [&] {
                EXPECT_EQ(written_size(), 0u) << "start-up's lines still buffered";
                std::atomic<bool> held{false};
                std::atomic<bool> flushed{false};
                bool gave_up = false;
                std::thread holder([&] {
                    const std::lock_guard<std::mutex> lock(connection.access_mutex());
                    held = true;
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (!flushed && std::chrono::steady_clock::now() < until) {
                    }
                    gave_up = !flushed;
                });
                while (!held) {
                }
                run.flush_port_log();
                flushed = true;
                holder.join();
                lock_was_free_for_the_flush = !gave_up;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (written_size() == 0 && std::chrono::steady_clock::now() < until) {
                }
                lines_came_during_the_run = written_size() > 0;
            },
            host.now() + 50'000'000, true);
        const double speed = 1.8 / (400 * 50e-6);  // a step every 50 µs: about a second
        lpt_out(run.machine(), AXIS_X, 20000, speed);
        EXPECT_EQ(run.simulated_machine()->axis(AXIS_X).steps, 20000);
        EXPECT_TRUE(lock_was_free_for_the_flush);
        EXPECT_TRUE(lines_came_during_the_run);
    }
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), accesses.load());
}

}  // namespace
}  // namespace mirtak
