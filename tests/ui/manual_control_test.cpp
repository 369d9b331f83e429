#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include "ui_fixture.h"

namespace mirtak {
namespace {

// A long jog started by a click, and STOP clicked while it runs: the click reaches the handler
// through the pump between two steps, and the run ends at its next step.
TEST(JogTest, StopClickedDuringAJogEndsItAtTheNextStep) {
    UiFixture f;
    f.widget<QSlider>("TrackBar1")->setValue(100);  // 14.286 mm/s: 175 µs a step
    f.widget<QSlider>("TrackBar2")->setValue(12);   // 100 mm
    // The moment STOP's handler begins, the flag set by its first statement.
    std::int64_t stop_clicked = -1;
    const std::function<void()> stop = f.form().B_stop.on_click;
    f.form().B_stop.on_click = [&] {
        stop_clicked = f.now();
        stop();
    };
    when([&] { return f.state().pos_x >= 0.5; }, [&] { f.click("B_stop"); });
    f.click("B_right");

    ASSERT_GE(stop_clicked, 0);
    EXPECT_LE(f.steps_after(AXIS_X, stop_clicked), 1)
        << "at most the step under way when STOP came";
    const std::int64_t steps = f.sim->axis(AXIS_X).position;
    EXPECT_GE(steps, 200);
    EXPECT_LT(steps, 40000);
    // The position adds up a step's length at every step: equal but for the rounding of the sum.
    EXPECT_NEAR(f.state().pos_x, static_cast<double>(steps) / 400, 1e-9);
    EXPECT_FALSE(f.state().stop_flag) << "the jog clears the flag at its end";
    EXPECT_TRUE(ends_with(f.data_writes(), kMotorsOff));
}

// Esc stops a running move as B_stop does, whatever tab is shown and whichever control or window
// has the focus; Space, which presses the focused button, stops nothing.
TEST(JogTest, EscStopsARunningMoveFromAnywhereSpaceDoesNot) {
    struct Case {
        const char* where;
        int page;
        const char* focus;  // a control of the main window, or nullptr: the work table window
        Qt::Key key;
        bool stops;
    };
    for (const Case c :
         {Case{"manual tab, speed slider", PAGE_MANUAL, "TrackBar1", Qt::Key_Escape, true},
          Case{"jobs tab, speed edit", PAGE_PROGRAM, "e_sped", Qt::Key_Escape, true},
          Case{"settings tab, a check box", PAGE_SETTINGS, "CheckBox16", Qt::Key_Escape, true},
          Case{"work table window", PAGE_SETTINGS, nullptr, Qt::Key_Escape, true},
          Case{"jobs tab, a check box", PAGE_PROGRAM, "CB_vozvrat", Qt::Key_Space, false}}) {
        UiFixture f(UiFixture::cfg_with_steps_per_mm(40));
        f.widget<QSlider>("TrackBar1")->setValue(100);
        if (c.focus == nullptr) {
            f.show_page(PAGE_SETTINGS);
            f.click("CheckBox9");
            f.show_page(PAGE_MANUAL);
        }
        f.type_into("Edit9", "2");
        QWidget* target = c.focus != nullptr ? f.widget(c.focus) : &f.desktop->rab_stol();
        // The moment the window hands the stop key to its handler.
        std::int64_t pressed = -1;
        const std::function<void()> stop_key = f.desktop->form1().on_stop_key;
        f.desktop->form1().on_stop_key = [&] {
            pressed = f.now();
            stop_key();
        };
        when([&] { return f.state().pos_x >= 0.5; },
             [&] {
                 f.show_page(c.page);
                 target->activateWindow();
                 target->setFocus();
                 QTest::keyClick(target, c.key);
             });
        f.click("BitBtn1");
        const std::int64_t steps = f.sim->axis(AXIS_X).position;
        if (c.stops) {
            ASSERT_GE(pressed, 0) << c.where;
            EXPECT_LE(f.steps_after(AXIS_X, pressed), 1) << c.where;
            EXPECT_GE(steps, 20) << c.where;
        } else {
            EXPECT_EQ(steps, 80) << c.where << ": the whole 2 mm";
        }
        EXPECT_FALSE(f.state().stop_flag) << c.where;
    }
}

// "ДОМОЙ" moves nothing without the limit check, the zero buttons and the go-to act on their
// edits: the manual tab's buttons through their widgets, checked on the machine.
TEST(JogTest, GoToPointAndZeroButtonsWorkFromTheirWidgets) {
    UiFixture f;
    f.widget<QSlider>("TrackBar1")->setValue(100);
    auto* x = f.widget<QLineEdit>("Edit9");
    x->selectAll();
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "0.5");
    f.click("BitBtn1");
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 200);
    EXPECT_DOUBLE_EQ(f.state().pos_x, 0.5);
    f.click("Button5");
    EXPECT_EQ(f.state().pos_x, 0);
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 200) << "zeroing moves nothing";
}

struct KeyCase {
    int page;
    const char* focus;
    bool moves;
};

// The window sees every key first: the digit keys jog on the manual tab only, never while a
// coordinate edit has the focus, and the key still reaches the focused control.
TEST(KeyPreviewTest, DigitKeysJogOnlyOnTheManualTabOutsideTheCoordinateEdits) {
    const KeyCase cases[] = {
        {PAGE_MANUAL, "B_stop", true},   {PAGE_MANUAL, "TrackBar2", true},
        {PAGE_MANUAL, "Edit9", false},   {PAGE_MANUAL, "Edit14", false},
        {PAGE_PROGRAM, "e_sped", false}, {PAGE_SETTINGS, "Edit1", false},
        {PAGE_ABOUT, "Memo1", false},
    };
    for (const KeyCase& c : cases) {
        UiFixture f;
        f.show_page(c.page);
        QWidget* target = f.widget(c.focus);
        target->setFocus();
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (edit != nullptr) {
            edit->end(false);
        }
        const QString before = edit != nullptr ? edit->text() : QString();
        QTest::keyClick(target, '6');
        // 400 steps per mm: round(400 / 100) + 1 steps in the motor's + direction.
        EXPECT_EQ(f.sim->axis(AXIS_X).position, c.moves ? 5 : 0) << c.focus;
        if (edit != nullptr) {
            EXPECT_EQ(edit->text(), before + "6") << c.focus << " still gets the key";
        }
    }
}

// A key held down: the auto-repeat's press comes while the first press's run paces and runs
// inside it; each press adds one run of its own, whichever control it is left to.
TEST(KeyPreviewTest, AKeyHeldDownAddsOneRunPerPress) {
    for (const char* focus : {"B_stop", "TrackBar2", "off_dv_ru"}) {
        UiFixture f;
        QWidget* target = f.widget(focus);
        target->setFocus();
        bool repeated = false;
        when([&] { return f.state().pos_x > 0.003; },  // two steps
             [&] {
                 repeated = true;
                 QTest::keyClick(target, '6');
             });
        QTest::keyClick(target, '6');
        ASSERT_TRUE(repeated) << focus;
        // 400 steps per mm: round(400 / 100) + 1 steps a press.
        EXPECT_EQ(f.sim->axis(AXIS_X).position, 10) << focus;
    }
}

// A key going down on "холстые перем." redraws the DXF preview, as its click does.
TEST(KeyPreviewTest, AKeyOnTheTravelMovesBoxRedrawsTheDxfPreview) {
    UiFixture f;
    f.show_page(PAGE_PROGRAM);
    f.form().name_files.set_text(std::string(MIRTAK_EXAMPLES) + "/drawing.dxf");
    QWidget* box = f.widget("CB_holost");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_TRUE(f.desktop->app().forms.Form2.visible);
    EXPECT_TRUE(f.desktop->form2().isVisible());
    EXPECT_FALSE(f.form().CB_holost.checked()) << "a key that is no click leaves the box";
}

// The wheel over the jog distance slider leaves the distance alone until the operator has given
// the slider the focus (clicked or tabbed to it); then it moves the slider as usual.
TEST(JogTest, TheWheelChangesTheJogDistanceOnlyWithTheFocus) {
    UiFixture f;
    auto* slider = f.widget<QSlider>("TrackBar2");
    const int before = slider->value();
    const auto wheel = [slider] {
        const QPointF centre(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent turn(centre, slider->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &turn);
    };
    f.widget("B_right")->setFocus();
    wheel();
    EXPECT_EQ(slider->value(), before);
    EXPECT_EQ(f.form().TrackBar2.position(), before);

    slider->setFocus();
    wheel();
    EXPECT_NE(slider->value(), before);
}

}  // namespace
}  // namespace mirtak
