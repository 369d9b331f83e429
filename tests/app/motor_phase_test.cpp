// The motor's phase follows the position whatever ends or nests the steps: after a step refused
// by a switch and after a held key's repeats, the simulated motor stands where the position says.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "app/wiring.h"
#include "app_fixture.h"

namespace mirtak {
namespace {

std::int64_t position_in_steps(AppFixture& f, int axis) {
    return std::llround(f.state().pos(axis) * f.state().steps_per_mm[axis]);
}

TEST(MotorPhaseTest, TheMotorStandsWhereThePositionSaysAfterRefusedAndNestedSteps) {
    struct Case {
        std::string name;
        std::function<void(AppFixture&)> act;
        std::int64_t x_steps;
        std::int64_t half_steps_made;  // one by one: a jump of two would be a skipped pattern
    };
    const Case cases[] = {
        {"homing onto the X switch, then one step X+",
         [](AppFixture& f) {
             f.sim->set_negative_switch(AXIS_X, -0.01);
             f.sim->set_negative_switch(AXIS_Y, 0);
             f.form().Button2.operator_click();
             f.form().TrackBar2.set_position(1);
             f.form().B_right.operator_click();
         },
         -4 + 1, 4 + 1},
        {"a refused step X-, then one key step X+",
         [](AppFixture& f) {
             f.sim->set_negative_switch(AXIS_X, 0);
             f.form().TrackBar2.set_position(1);
             f.form().B_left.operator_click();
             f.form().B_right.operator_click();
         },
         1, 1},
        {"a refused key X-, then a key X+",
         [](AppFixture& f) {
             f.sim->set_negative_switch(AXIS_X, 0);
             key_press(f.app, '4');
             key_press(f.app, '6');
         },
         5, 5},
        {"a held key: two repeats inside the running jogs",
         [](AppFixture& f) {
             const std::int64_t start = f.host.now();
             f.host.schedule([&f] { key_press(f.app, '6'); }, start, false);
             f.host.schedule([&f] { key_press(f.app, '6'); }, start + 3'000'000, true);
             f.host.schedule([&f] { key_press(f.app, '6'); }, start + 6'000'000, true);
             f.host.run_scheduled();
         },
         15, 15},
    };
    for (const Case& c : cases) {
        AppSetup setup;
        setup.check_limits = true;
        AppFixture f(setup);
        f.form().off_dv_ru.set_checked(false);
        // The port detection's test bytes at start-up count as faults of their own.
        const std::int64_t faults_before = f.sim->axis(AXIS_X).faults;
        c.act(f);
        EXPECT_EQ(position_in_steps(f, AXIS_X), c.x_steps) << c.name;
        EXPECT_EQ(f.sim->axis(AXIS_X).position, c.x_steps) << c.name;
        EXPECT_EQ(f.sim->axis(AXIS_X).steps, c.half_steps_made) << c.name;
        EXPECT_EQ(f.sim->axis(AXIS_X).faults, faults_before) << c.name;
    }
}

}  // namespace
}  // namespace mirtak
