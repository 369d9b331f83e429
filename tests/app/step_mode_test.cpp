// The full-step box as the program wires it: a change of the step mode, clicked or loaded with the
// settings, starts every motor's phase again at index 1; no change leaves the phases alone.

#include "app/step_mode.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.h"
#include "core/config.h"

namespace mirtak {
namespace {

TEST(StepModeTest, AChangeOfModeRestartsEveryPhaseEitherWay) {
    AppFixture app;
    MachineState& s = app.state();
    for (const bool full_step : {true, false}) {
        s.phase_index = {4, 6, 8};
        app.form().CheckBox12.set_checked(full_step);
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            EXPECT_EQ(s.phase_index[axis], 1) << full_step << ", axis " << axis;
        }
    }
}

TEST(StepModeTest, SettingsThatChangeTheModeRestartThePhases) {
    struct Case {
        const char* full_step;
        int x_phase;
    };
    for (const Case& c : {Case{"1", 1}, Case{"0", 3}}) {
        AppFixture app;
        std::ofstream(app.machine().cfg_path()) << "[SOME]\nful_st=" << c.full_step << "\n";
        app.state().phase_index = {3, 5, 8};
        load_cfg(app.machine());
        EXPECT_EQ(app.state().phase_index[AXIS_X], c.x_phase) << c.full_step;
    }
}

}  // namespace
}  // namespace mirtak
