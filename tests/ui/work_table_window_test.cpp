#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>
#include <QSlider>

#include "ui_fixture.h"

namespace mirtak {
namespace {

// What the window shows of its image, as painted on the screen.
QImage shown(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool has_red(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == QColor(255, 0, 0)) {
                return true;
            }
        }
    }
    return false;
}

// With "Виртуальный стол" on, a go-to traces the tool's way on the window's image as painted; at
// zoom 100 the window shows the table's bitmap pixel for pixel, at 20 all of it in 400 x 400
// pixels with the rest of the view white; "очистить" clicked there leaves no trace on the screen.
TEST(WorkTableWindowTest, ShowsTheTraceOfAMoveAtEachZoomUntilCleared) {
    UiFixture f;
    TRab_stol& window = f.desktop->rab_stol();
    f.show_page(PAGE_SETTINGS);
    f.click("CheckBox9");
    ASSERT_TRUE(window.isVisible());
    auto* image = window.findChild<QWidget*>("Image1");
    auto* zoom = window.findChild<QSlider*>("TrackBar1");
    auto* view = window.findChild<QScrollArea*>("ScrollBox1")->viewport();

    f.show_page(PAGE_MANUAL);
    f.widget<QSlider>("TrackBar1")->setValue(100);
    f.form().Edit9.set_text("4");
    f.form().Edit10.set_text("6");
    f.click("BitBtn1");
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 4 * 400);
    EXPECT_EQ(f.sim->axis(AXIS_Y).position, 6 * 400);
    const QPoint tool = f.desktop->app().table.image_point(4, 6);
    const auto tool_shown = [&] { return image->grab(QRect(tool, QSize(1, 1))).toImage(); };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return tool_shown().pixelColor(0, 0) == QColor(255, 0, 0); }, 2000))
        << "the red trace reaches the tool at the next refresh";

    zoom->setValue(100);
    EXPECT_EQ(shown(*image), f.desktop->app().table.table_bitmap().picture());

    zoom->setValue(20);
    EXPECT_EQ(image->size(), QSize(400, 400));
    const QImage whole = shown(*view);
    ASSERT_GT(whole.width(), 450);
    ASSERT_GT(whole.height(), 450);
    EXPECT_EQ(whole.pixelColor(450, 450), QColor(Qt::white)) << "beyond the zoomed copy";
    EXPECT_EQ(whole.copy(0, 0, 400, 400),
              f.desktop->app().table.image().picture().copy(0, 0, 400, 400));
    EXPECT_TRUE(has_red(whole));

    QTest::mouseClick(window.findChild<QPushButton*>("Button2"), Qt::LeftButton);
    EXPECT_FALSE(has_red(shown(*view))) << "the trace erased";
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 4 * 400) << "clearing moves nothing";
}

}  // namespace
}  // namespace mirtak
