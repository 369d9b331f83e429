#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSlider>
#include <QTest>

#include "ui_fixture.h"

namespace mirtak {
namespace {

// The window makes its steps on the motion thread: a long jog that STOP ends while the window
// keeps pumping. The display follows the published position during the run, the machine ends
// where the program believes it is, and the motors are released last.
TEST(MotionThreadWindowTest, AJogThatStopEndsLeavesTheMachineWhereTheProgramBelievesIt) {
    UiFixture f;
    f.widget<QSlider>("TrackBar1")->setValue(100);  // 14.286 mm/s: 175 µs a step
    f.widget<QSlider>("TrackBar2")->setValue(12);   // 100 mm
    double seen_during_run = 0;
    when([&] { return f.state().pos_x >= 0.5; },
         [&] {
             seen_during_run = f.state().pos_x;
             f.click("B_stop");
         });
    f.click("B_right");

    EXPECT_GE(seen_during_run, 0.5);
    const std::int64_t steps = f.sim->axis(AXIS_X).position;
    EXPECT_LT(steps, 40000);
    // The position adds up a step's length at every step: equal but for the rounding of the sum.
    EXPECT_NEAR(f.state().pos_x, static_cast<double>(steps) / 400, 1e-9);
    EXPECT_FALSE(f.state().stop_flag) << "the jog clears the flag at its end";
    EXPECT_TRUE(ends_with(f.data_writes(), kMotorsOff));
}

// STOP is set as B_stop's release comes in: before the button has repainted itself and told of
// its click. A press on the button that is released away from it is no click and stops nothing.
TEST(MotionThreadWindowTest, StopIsSetByTheReleaseOfAClickOnB_stopBeforeTheButtonRepaints) {
    UiFixture f;
    auto* stop = f.widget<QAbstractButton>("B_stop");
    bool set_when_released = false;
    QObject::connect(stop, &QAbstractButton::released,
                     [&] { set_when_released = f.state().stop_flag; });
    const QPoint inside = stop->rect().center();
    const QPoint outside(stop->width() + 5, inside.y());

    QTest::mousePress(stop, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseRelease(stop, Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_FALSE(f.state().stop_flag);

    QTest::mousePress(stop, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseRelease(stop, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(set_when_released);
    EXPECT_TRUE(f.state().stop_flag);
}

}  // namespace
}  // namespace mirtak
