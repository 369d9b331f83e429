// The run gears the simulated machine as the settings say: at start-up from cfg.ini, and again
// as soon as a setting it follows changes, whichever control changed it.

#include "app/machine_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

}  // namespace
}  // namespace mirtak
