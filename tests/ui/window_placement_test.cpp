#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <QScreen>

#include "ui_fixture.h"

namespace mirtak {
namespace {

// Where the work table (594 x 613) and the preview (300 x 200) go beside a main window of
// 410 x 480 (its frame included): right of it, else left, else below, always wholly on the
// screen, at 100 % (1024 x 768, 1920 x 1080) and at 200 % (the same screens seen as half as big).
TEST(WindowPlacementTest, BesideTheMainWindowWhollyOnTheScreen) {
    struct Case {
        const char* what;
        QSize outer;
        QRect main;
        QRect screen;
        QRect expected;
    };
    const QSize table(594, 613);
    const QSize preview(300, 200);
    const Case cases[] = {
        {"right", table, QRect(300, 100, 410, 480), QRect(0, 0, 1920, 1080),
         QRect(710, 100, 594, 613)},
        {"right, slid up onto the screen", table, QRect(300, 600, 410, 480),
         QRect(0, 0, 1920, 1080), QRect(710, 467, 594, 613)},
        {"left", table, QRect(1300, 100, 410, 480), QRect(0, 0, 1920, 1080),
         QRect(706, 100, 594, 613)},
        {"below", preview, QRect(0, 0, 1000, 480), QRect(0, 0, 1024, 768), QRect(0, 480, 300, 200)},
        {"1024 x 768, centred: the preview fits right", preview, QRect(307, 144, 410, 480),
         QRect(0, 0, 1024, 768), QRect(717, 144, 300, 200)},
        {"1024 x 768, centred: the table is narrowed to the room right", table,
         QRect(307, 144, 410, 480), QRect(0, 0, 1024, 768), QRect(717, 144, 307, 613)},
        {"200 %: 960 x 540, the preview narrowed right", preview, QRect(275, 30, 410, 480),
         QRect(0, 0, 960, 540), QRect(685, 30, 275, 200)},
        {"200 %: 960 x 540, the table narrowed and lowered onto the screen", table,
         QRect(275, 30, 410, 480), QRect(0, 0, 960, 540), QRect(685, 0, 275, 540)},
        {"a second screen right of the first", preview, QRect(2000, 100, 410, 480),
         QRect(1920, 0, 1280, 1024), QRect(2410, 100, 300, 200)},
        {"no room beside: kept on the screen", table, QRect(0, 0, 500, 380), QRect(0, 0, 512, 384),
         QRect(0, 0, 512, 384)},
    };
    for (const Case& c : cases) {
        const QRect r = beside(c.outer, c.main, c.screen);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_TRUE(c.screen.contains(r)) << c.what;
        if (c.expected.width() < c.screen.width()) {
            EXPECT_FALSE(r.intersects(c.main)) << c.what;
        }
    }
}

// The windows as the program shows them: beside the main window, not over it, on its screen.
TEST(WindowPlacementTest, TheWorkTableAndThePreviewLeaveTheMainWindowFree) {
    UiFixture f;
    f.show_page(PAGE_SETTINGS);
    f.click("CheckBox9");
    f.form().Edit15.set_text(std::string(MIRTAK_EXAMPLES) + "/board.gbr");
    f.form().PageControl1.set_active_page(PAGE_PROGRAM);
    f.form().PageControl2.set_active_page(PAGE_GERBER);
    f.click("Button10");
    const QRect main = f.desktop->form1().frameGeometry();
    const QRect screen = f.desktop->form1().screen()->availableGeometry();
    for (QWidget* w : {static_cast<QWidget*>(&f.desktop->rab_stol()),
                       static_cast<QWidget*>(&f.desktop->form2())}) {
        ASSERT_TRUE(w->isVisible());
        EXPECT_FALSE(w->frameGeometry().intersects(main)) << w->objectName().toStdString();
        EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->objectName().toStdString();
    }
}

}  // namespace
}  // namespace mirtak
