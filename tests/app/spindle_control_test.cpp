// The spindle boxes of the program tab as the program wires them, on the simulated machine.

#include "app/spindle_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app_fixture.h"
#include "core/step_generator.h"

namespace mirtak {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SpindleControlTest, TheHandBoxSwitchesTheSpindleLineAlone) {
    AppFixture app;
    MainForm& f = app.form();
    lpt_out(app.machine(), AXIS_X, 1, 5);  // pattern 3 on the bits
    // Drops the bytes of the step above, so the writes compared below are the box's own; the axis
    // step count survives this.
    app.sim->clear_accesses();
    f.CheckBox10.set_checked(true);
    EXPECT_EQ(app.state().spindle_bits, 128);
    EXPECT_TRUE(app.sim->spindle_on());
    f.CheckBox10.set_checked(false);
    // 0x83 is 128 for the spindle plus the coil pattern 3; switching off leaves 0x03, so the
    // motor's bits stay as they were.
    EXPECT_EQ(app.data_writes(), (Bytes{0x83, 0x03}));
    EXPECT_EQ(app.sim->axis(AXIS_X).steps, 1);
}

TEST(SpindleControlTest, TheAutomaticBoxTakesTheHandBoxAway) {
    AppFixture app;
    MainForm& f = app.form();
    // The spindle must already run, or the checks below could not show it being stopped.
    f.CheckBox10.set_checked(true);
    f.CheckBox11.set_checked(true);
    EXPECT_FALSE(f.CheckBox10.checked());
    EXPECT_FALSE(f.CheckBox10.enabled());
    EXPECT_EQ(app.state().spindle_bits, 0);
    EXPECT_FALSE(app.sim->spindle_on());
    f.CheckBox11.set_checked(false);
    EXPECT_TRUE(f.CheckBox10.enabled());
    // The earlier tick is not restored.
    EXPECT_FALSE(f.CheckBox10.checked());
}

}  // namespace
}  // namespace mirtak
