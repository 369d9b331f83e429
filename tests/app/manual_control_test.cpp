/*
 * Checks moving the machine by hand: jogs by button and by key, typed coordinates, homing and the
 * stop buttons. A test builds an AppFixture, if need be from an AppSetup with its own steps per mm
 * or limit checks, then acts on the form or sends a key. It then compares two separate accounts of
 * the result, the program's own position in millimetres and the simulated motor's position in
 * steps. Their signs differ when steps per mm is negative. The bytes written to the port show
 * whether the motors were released, which ends in 0x00, 0x70, 0x00.
 */
#include "app/manual_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/keyboard_jog.h"
#include "app_fixture.h"

namespace mirtak {
namespace {

struct JogCase {
    int position;
    double steps_per_mm;
    std::int32_t steps;
};

// Position 1 is a single step whatever the scale, taking only its sign from it, so 3 steps per mm
// still gives 1. Other positions multiply a distance by the scale: position 7 is 2.5 mm, so 400
// gives 1000 and -400 gives -1000. Position 2 gives 20 steps at 400, or 0.05 mm, so at 10 steps
// per mm the half step left over comes out as 0.
TEST(MmtostepTest, StepCountOfEachJogDistance) {
    const JogCase cases[] = {
        {1, 400, 1},    {1, -400, -1},    {1, 3, 1},        {2, 400, 20},
        {2, 10, 0},     {2, -10, 0},      {4, 250, 62},     {5, 3, 2},
        {7, 400, 1000}, {7, -400, -1000}, {12, 400, 40000},
    };
    for (const JogCase& c : cases) {
        AppSetup setup;
        setup.steps_x = c.steps_per_mm;
        AppFixture f(setup);
        f.form().TrackBar2.set_position(c.position);
        EXPECT_EQ(mmtostep(f.machine(), AXIS_X), c.steps)
            << "position " << c.position << ", " << c.steps_per_mm << " steps per mm";
    }
}

TEST(ManualLabelsTest, SliderLabelsShowSpeedAndDistance) {
    AppFixture f;
    f.form().TrackBar2.set_position(7);
    EXPECT_EQ(f.form().Label5.caption(), "2.5");
    f.form().TrackBar2.set_position(1);
    // The lowest position is labelled in steps because its length in millimetres depends on the
    // axis scale.
    EXPECT_EQ(f.form().Label5.caption(), "1 шаг");
    // Speed is not proportional to the slider: going from 50 to 70 nearly doubles it.
    f.form().TrackBar1.set_position(50);
    EXPECT_EQ(f.form().Label46.caption(), "3.571");
    f.form().TrackBar1.set_position(70);
    EXPECT_EQ(f.form().Label46.caption(), "7");
}

// A button means a direction of the coordinate, so with -400 steps per mm a move to the right
// raises pos_x by 2.5 while the motor turns by -1000 steps. Y keeps the fixture's positive scale,
// and there both signs agree.
TEST(ButtonJogTest, ButtonsMoveInCoordinateDirectionsAndReleaseTheMotors) {
    AppSetup setup;
    setup.steps_x = -400;
    AppFixture f(setup);
    f.form().TrackBar2.set_position(7);
    f.form().B_right.operator_click();
    EXPECT_NEAR(f.state().pos_x, 2.5, 1e-9);
    EXPECT_EQ(f.sim->axis(AXIS_X).position, -1000);
    const std::vector<std::uint8_t> writes = f.data_writes();
    // Taking end() - 3 below is valid only with at least three bytes, so the test must stop here
    // otherwise.
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(writes.end() - 3, writes.end()),
              (std::vector<std::uint8_t>{0x00, 0x70, 0x00}));

    f.form().B_down.operator_click();
    EXPECT_NEAR(f.state().pos_y, -2.5, 1e-9);
    EXPECT_EQ(f.sim->axis(AXIS_Y).position, -1000);
    EXPECT_FALSE(f.state().stop_flag);
}

// 0.05 mm at 10 steps per mm is half a step and becomes 0. The release bytes must still be
// written, although no step came before them.
TEST(ButtonJogTest, AJogBelowHalfAStepMovesNothingButStillEnds) {
    AppSetup setup;
    setup.steps_x = 10;
    AppFixture f(setup);
    f.form().TrackBar2.set_position(2);
    f.form().B_right.operator_click();
    EXPECT_EQ(f.sim->axis(AXIS_X).steps, 0);
    EXPECT_EQ(f.data_writes(), (std::vector<std::uint8_t>{0x00, 0x70, 0x00}));
}

// A stop pressed while nothing moves stays pending, and the next jog uses it up: that jog makes no
// step but lowers the flag, so the stop does not carry over to later moves.
TEST(ButtonJogTest, StopBeforeAJogMakesItEndAtOnceAndClearsTheStop) {
    AppFixture f;
    f.form().off_dv_ru.set_checked(false);
    f.form().B_stop.operator_click();
    EXPECT_TRUE(f.state().stop_flag);
    f.form().B_right.operator_click();
    EXPECT_EQ(f.sim->axis(AXIS_X).steps, 0);
    EXPECT_FALSE(f.state().stop_flag);
}

TEST(ButtonJogTest, LeftButtonBeepsWhenItEndsOnTheSwitch) {
    AppSetup setup;
    setup.check_limits = true;
    AppFixture f(setup);
    f.sim->set_negative_switch(AXIS_X, -1.0);
    f.form().TrackBar2.set_position(7);
    f.form().B_left.operator_click();
    // The 2.5 mm jog is cut short by the switch at -1 mm. The program notices the switch only at a
    // whole step, hence the tolerance of one step, 1/400 mm.
    EXPECT_NEAR(f.state().pos_x, -1.0, 1.0 / 400);
    EXPECT_TRUE(f.transcript_has("beep"));

    // The same jog with limit checks on but no switch in its way runs its full length silently, so
    // the beep belongs to the switch and not to the button.
    AppFixture g(setup);
    g.form().TrackBar2.set_position(7);
    g.form().B_left.operator_click();
    EXPECT_NEAR(g.state().pos_x, -2.5, 1e-9);
    EXPECT_FALSE(g.transcript_has("beep"));
}

struct KeyCase {
    double steps_per_mm;
    std::int64_t steps;
};

// The count per key press does not follow the scale evenly: 350 and 400 both give 5, and 49 still
// gives 1. The sign of the scale has no effect on it.
TEST(KeyboardJogTest, KeyStepCounts) {
    const KeyCase cases[] = {{250, 3}, {400, 5}, {350, 5}, {49, 1}, {-49, 1}, {-400, 5}};
    for (const KeyCase& c : cases) {
        AppSetup setup;
        setup.steps_x = c.steps_per_mm;
        AppFixture f(setup);
        const std::int64_t faults = f.sim->axis(AXIS_X).faults;  // the port detection's bytes
        FormKeyPress(f.machine(), '6');
        EXPECT_EQ(f.sim->axis(AXIS_X).steps, c.steps) << c.steps_per_mm << " steps per mm";
        // Compared with the count taken before the key, so that only faults caused by the jog
        // itself would show.
        EXPECT_EQ(f.sim->axis(AXIS_X).faults, faults);
    }
}

// Key 6 turns the motor by +5 steps even at -400 steps per mm, which takes the coordinate to 5 /
// -400 = -0.0125 mm. The right button then raises the coordinate by one step, so the motor goes
// back from 5 to 4.
TEST(KeyboardJogTest, KeysGiveMotorDirectionsButtonsCoordinateDirections) {
    AppSetup setup;
    setup.steps_x = -400;
    AppFixture f(setup);
    FormKeyPress(f.machine(), '6');
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 5);
    EXPECT_NEAR(f.state().pos_x, -5.0 / 400, 1e-12);
    f.form().B_right.operator_click();
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 4);
    EXPECT_NEAR(f.state().pos_x, -4.0 / 400, 1e-12);
}

TEST(KeyboardJogTest, EachKeyDrivesItsAxisAndDirection) {
    const struct {
        char key;
        int axis;
        int direction;
    } keys[] = {{'4', AXIS_X, -1}, {'6', AXIS_X, 1},  {'2', AXIS_Y, -1},
                {'8', AXIS_Y, 1},  {'1', AXIS_Z, -1}, {'7', AXIS_Z, 1}};
    // A fresh fixture for each key starts the axis at zero, so the position read is that key's
    // move alone.
    for (const auto& k : keys) {
        AppFixture f;
        FormKeyPress(f.machine(), k.key);
        EXPECT_EQ(f.sim->axis(k.axis).position, 5 * k.direction) << "key " << k.key;
        EXPECT_NEAR(f.state().pos(k.axis), 5 * k.direction / 400.0, 1e-12) << "key " << k.key;
    }
}

TEST(KeyboardJogTest, StepDirBytesOfAKeyStep) {
    AppFixture f;
    f.form().CheckBox20.set_checked(true);
    f.form().off_dv_ru.set_checked(false);
    f.state().steps_per_mm[AXIS_X] = 40;  // one step per key
    FormKeyPress(f.machine(), '6');
    const int d = f.state().dir_mask[AXIS_X];
    const int s = f.state().step_mask[AXIS_X];
    // The direction bit goes out alone first, then together with the step bit, then alone again,
    // and a zero byte ends the jog. The casts are needed because narrowing an int inside braces
    // does not compile.
    EXPECT_EQ(f.data_writes(), (std::vector<std::uint8_t>{static_cast<std::uint8_t>(d),
                                                          static_cast<std::uint8_t>(d + s),
                                                          static_cast<std::uint8_t>(d), 0}));
    // last_output holds the step mask, not the zero byte that was written last.
    EXPECT_EQ(f.state().last_output, s);
}

TEST(KeyboardJogTest, KeysAwayFromTheManualTabOrInACoordinateEditDoNothing) {
    AppFixture f;
    f.form().PageControl1.set_active_page(PAGE_SETTINGS);
    FormKeyPress(f.machine(), '6');
    f.form().PageControl1.set_active_page(PAGE_MANUAL);
    f.form().focused = "Edit12";
    FormKeyPress(f.machine(), '6');
    // One check covers both presses. An ignored key does not even write the release bytes, unlike
    // an unknown key on the manual tab.
    EXPECT_TRUE(f.data_writes().empty());
    EXPECT_DOUBLE_EQ(f.state().pos_x, 0);
}

TEST(KeyboardJogTest, OtherKeysOnlyReleaseTheMotors) {
    AppFixture f;
    FormKeyPress(f.machine(), 'a');
    EXPECT_EQ(f.data_writes(), (std::vector<std::uint8_t>{0x00, 0x70, 0x00}));
}

TEST(KeyboardJogTest, ATrippedSwitchEndsTheJogWithoutReleasingTheMotors) {
    AppSetup setup;
    setup.check_limits = true;
    AppFixture f(setup);
    // The switch sits where the axis already stands, so the very first step toward it is refused.
    f.sim->set_negative_switch(AXIS_X, 0);
    FormKeyPress(f.machine(), '4');
    EXPECT_TRUE(f.data_writes().empty());
    // The refused step left the phase where the motor stands, so each of the five steps that
    // follow turns it one half-step on.
    FormKeyPress(f.machine(), '6');
    EXPECT_NEAR(f.state().pos_x, 5.0 / 400, 1e-12);
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 5);
}

TEST(GoToTest, EqualXAndYMoveZOnlyAndLeaveTheMotorsOn) {
    AppFixture f;
    f.form().Edit11.set_text("1.5");
    f.form().BitBtn1.operator_click();
    // Only the Z edit was changed, so X and Y stay still and Z goes 1.5 mm * 400 = 600 steps.
    EXPECT_EQ(f.sim->axis(AXIS_X).steps, 0);
    EXPECT_EQ(f.sim->axis(AXIS_Y).steps, 0);
    EXPECT_EQ(f.sim->axis(AXIS_Z).position, 600);
    const std::vector<std::uint8_t> writes = f.data_writes();
    ASSERT_FALSE(writes.empty());
    // A jog ends by writing 0x00; a last byte other than that means the motors are still powered.
    EXPECT_NE(writes.back(), 0x00);
}

TEST(GoToTest, GoesToTheTypedPointZFirst) {
    AppFixture f;
    // Both a comma and a point are accepted as the decimal mark: "1,25" gives 1.25 * 400 = 500
    // steps.
    f.form().Edit9.set_text("1,25");
    f.form().Edit10.set_text("0.5");
    f.form().Edit11.set_text("2");
    f.form().BitBtn1.operator_click();
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 500);
    EXPECT_EQ(f.sim->axis(AXIS_Y).position, 200);
    EXPECT_EQ(f.sim->axis(AXIS_Z).position, 800);
    EXPECT_NEAR(f.state().pos_x, 1.25, 1e-9);
    EXPECT_NEAR(f.state().pos_z, 2, 1e-9);
}

TEST(GoToTest, ABadNumberMovesNothing) {
    AppFixture f;
    // X is a good number and only Z is bad, so the lack of any move shows that all the edits are
    // read before the first step.
    f.form().Edit9.set_text("3");
    f.form().Edit11.set_text("z");
    f.form().BitBtn1.operator_click();
    EXPECT_TRUE(f.data_writes().empty());
    ASSERT_FALSE(f.host.transcript().empty());
    // rfind with position 0 can match only at the start, which makes it a test for the prefix.
    EXPECT_EQ(f.host.transcript().back().rfind("error: ", 0), 0u);
}

// Unlike going to a point, setting coordinates is not all or nothing: X is already stored when Y
// fails, and Z is then never read. A second click with Y corrected stores the rest. The motors get
// no bytes.
TEST(SetCoordinatesTest, TakesTheEditsInOrderUpToAFailingOne) {
    AppFixture f;
    f.form().Edit12.set_text("3.5");
    f.form().Edit13.set_text("y");
    f.form().Edit14.set_text("7");
    f.form().Button8.operator_click();
    EXPECT_DOUBLE_EQ(f.state().pos_x, 3.5);
    EXPECT_DOUBLE_EQ(f.state().pos_y, 0);
    EXPECT_DOUBLE_EQ(f.state().pos_z, 0);
    f.form().Edit13.set_text("-1,5");
    f.form().Button8.operator_click();
    EXPECT_DOUBLE_EQ(f.state().pos_y, -1.5);
    EXPECT_DOUBLE_EQ(f.state().pos_z, 7);
    EXPECT_TRUE(f.data_writes().empty());
}

TEST(ZeroButtonsTest, EachZeroesItsAxisOnly) {
    AppFixture f;
    f.state().pos_x = 1;
    f.state().pos_y = 2;
    f.state().pos_z = 3;
    f.form().Button6.operator_click();
    EXPECT_DOUBLE_EQ(f.state().pos_x, 1);
    EXPECT_DOUBLE_EQ(f.state().pos_y, 0);
    f.form().Button5.operator_click();
    f.form().Button7.operator_click();
    EXPECT_DOUBLE_EQ(f.state().pos_x, 0);
    EXPECT_DOUBLE_EQ(f.state().pos_z, 0);
    EXPECT_TRUE(f.data_writes().empty());
}

TEST(HomingTest, RunsTowardLowerCoordinatesOntoTheXAndYSwitches) {
    // Both signs of the scale must home toward lower coordinates. The upper switches would stop a
    // run in the wrong direction at +10 mm, far from the expected -3 and -4.
    for (const double steps_per_mm : {400.0, -400.0}) {
        AppSetup setup;
        setup.steps_x = steps_per_mm;
        setup.steps_y = steps_per_mm;
        setup.check_limits = true;
        AppFixture f(setup);
        f.sim->set_negative_switch(AXIS_X, -3.0);
        f.sim->set_negative_switch(AXIS_Y, -4.0);
        f.sim->set_upper_switch(AXIS_X, 10.0);
        f.sim->set_upper_switch(AXIS_Y, 10.0);
        f.form().Button2.operator_click();
        EXPECT_NEAR(f.sim->coordinate_mm(AXIS_X), -3.0, 1.0 / 400) << steps_per_mm;
        EXPECT_NEAR(f.sim->coordinate_mm(AXIS_Y), -4.0, 1.0 / 400) << steps_per_mm;
        EXPECT_NEAR(f.state().pos_x, -3.0, 1.0 / 400) << steps_per_mm;
        EXPECT_NEAR(f.state().pos_y, -4.0, 1.0 / 400) << steps_per_mm;
        EXPECT_EQ(f.sim->axis(AXIS_Z).steps, 0);
        // Ending on a switch must not leave the stop flag up, or the next move would end at once.
        EXPECT_FALSE(f.state().stop_flag);
    }
}

TEST(HomingTest, DoesNothingWithoutLimitChecks) {
    AppFixture f;
    f.form().Button2.operator_click();
    EXPECT_TRUE(f.data_writes().empty());
}

TEST(StopTest, SecondStopStopsOnTheManualTabAndAsksElsewhere) {
    AppFixture f;
    f.form().b_stop2.operator_click();
    EXPECT_TRUE(f.state().stop_flag);
    EXPECT_EQ(f.data_writes(), (std::vector<std::uint8_t>{0x00, 0x70, 0x00}));
    EXPECT_FALSE(f.transcript_has("question: Продолжить ?"));

    AppFixture g;
    g.form().PageControl1.set_active_page(PAGE_PROGRAM);
    // The answer has to be queued before the click, which asks the question while it runs. False
    // declines to continue, so the stop stands.
    g.host.queue_answer(false);
    g.form().b_stop2.operator_click();
    EXPECT_TRUE(g.transcript_has("question: Продолжить ?"));
    EXPECT_TRUE(g.state().stop_flag);
    EXPECT_EQ(g.data_writes(), (std::vector<std::uint8_t>{0x00, 0x70, 0x00}));
}

}  // namespace
}  // namespace mirtak
