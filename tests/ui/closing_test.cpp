#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include "ui_fixture.h"

namespace mirtak {
namespace {

enum class Ending { CloseCheck, WindowClosed, QuestionOpen };

// However the program is told to end while a long jog runs (the termination signals' check, the
// window's close button, the window closed while the continue question waits), the jog stops at
// its next step, the window closes through FormClose, and the port's last bytes release the
// motors. The continue question holds the jog from the moment it shows.
TEST(ClosingTest, EndingDuringAJogStopsItAndReleasesTheMotors) {
    for (const Ending ending : {Ending::CloseCheck, Ending::WindowClosed, Ending::QuestionOpen}) {
        UiFixture f;
        f.form().off_dv_ru.set_checked(false);  // so only FormClose releases the motors
        f.widget<QSlider>("TrackBar1")->setValue(100);
        f.widget<QSlider>("TrackBar2")->setValue(12);
        bool end_now = false;
        // The moment the end was asked for (the question: the moment it showed).
        std::int64_t ended = -1;
        f.desktop->set_close_check([&] {
            if (end_now && ended < 0) {
                ended = f.now();
            }
            return end_now;
        });
        // The moment the window's close reaches the program.
        const std::function<bool()> closing = f.desktop->form1().on_close;
        f.desktop->form1().on_close = [&] {
            if (ended < 0) {
                ended = f.now();
            }
            return closing();
        };
        when([&] { return f.state().pos_x >= 0.25; },
             [&] {
                 switch (ending) {
                     case Ending::CloseCheck:
                         end_now = true;
                         break;
                     case Ending::WindowClosed:
                         f.desktop->form1().close();
                         break;
                     case Ending::QuestionOpen:
                         // The STOP over the tabs asks; a while later the window is closed
                         // instead of answering.
                         when([&] { return f.desktop->f_stop().isVisible(); },
                              [&] {
                                  ended = f.now();
                                  QTimer::singleShot(20, [&] { f.desktop->form1().close(); });
                              });
                         f.show_page(PAGE_PROGRAM);
                         f.click("b_stop2");
                         break;
                 }
             });
        f.click("B_right");

        const int e = static_cast<int>(ending);
        ASSERT_GE(ended, 0) << e;
        EXPECT_LE(f.steps_after(AXIS_X, ended), 1) << e;
        EXPECT_GE(f.sim->axis(AXIS_X).position, 100) << e;
        EXPECT_TRUE(f.desktop->closed()) << e;
        EXPECT_FALSE(f.desktop->form1().isVisible()) << e;
        EXPECT_TRUE(ends_with(f.data_writes(), kMotorsOff)) << e;
    }
}

// An end asked for while a box waits for the operator (the error box of a bad settings edit, the
// coils still held by the jog before it) does not wait for the operator: the box is closed, and so
// is the window, through FormClose.
TEST(ClosingTest, AnEndAskedWhileABoxWaitsClosesTheBoxAndTheWindow) {
    UiFixture f;
    f.form().off_dv_ru.set_checked(false);
    f.click("B_right");
    ASSERT_EQ(f.sim->axis(AXIS_X).position, 1);
    bool end_now = false;
    f.desktop->set_close_check([&] { return end_now; });
    f.show_page(PAGE_SETTINGS);
    auto* steps = f.widget<QLineEdit>("Edit1");
    steps->setFocus();
    steps->selectAll();
    QTest::keyClicks(steps, "abc");
    bool box_seen = false;
    when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
             box_seen = true;
             end_now = true;
         });
    f.click("Button9");

    EXPECT_TRUE(box_seen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.desktop->closed(); }, kPatienceMs));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(ends_with(f.data_writes(), kMotorsOff));
}

}  // namespace
}  // namespace mirtak
