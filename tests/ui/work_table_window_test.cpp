#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <functional>
#include <utility>

#include "ui_fixture.h"

namespace mirtak {
namespace {

// What the window shows of its image, as painted on the screen.
QImage shown(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The work table window, as "Виртуальный стол" on the settings tab shows it.
TRab_stol& work_table_shown(UiFixture& f) {
    f.show_page(PAGE_SETTINGS);
    f.click("CheckBox9");
    return f.desktop->rab_stol();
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
    UiFixture f(UiFixture::cfg_with_steps_per_mm(40));
    TRab_stol& window = work_table_shown(f);
    ASSERT_TRUE(window.isVisible());
    auto* image = window.findChild<QWidget*>("Image1");
    auto* zoom = window.findChild<QSlider*>("TrackBar1");
    auto* view = window.findChild<QScrollArea*>("ScrollBox1")->viewport();

    f.show_page(PAGE_MANUAL);
    f.widget<QSlider>("TrackBar1")->setValue(100);
    f.form().Edit9.set_text("4");
    f.form().Edit10.set_text("6");
    f.click("BitBtn1");
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 4 * 40);
    EXPECT_EQ(f.sim->axis(AXIS_Y).position, 6 * 40);
    const QPoint tool = f.desktop->app().table.image_point(4, 6);
    const auto tool_shown = [&] { return image->grab(QRect(tool, QSize(1, 1))).toImage(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool_shown().pixelColor(0, 0) == QColor(255, 0, 0); },
                                kPatienceMs))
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
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 4 * 40) << "clearing moves nothing";
}

// The areas a widget was asked to paint, in the order it was.
class PaintedAreas : public QObject {
  public:
    explicit PaintedAreas(QWidget& w) { w.installEventFilter(this); }
    std::vector<QRect> areas;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        }
        return false;
    }
};

// Calls `seen` as the widget is painted.
class PaintWatch : public QObject {
  public:
    PaintWatch(QWidget& w, std::function<void()> seen) : seen_(std::move(seen)) {
        w.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            seen_();
        }
        return false;
    }

  private:
    std::function<void()> seen_;
};

// A trace segment repaints the few pixels it drew, not all the window shows, and the window then
// shows the picture pixel for pixel; a picture drawn on while hidden is shown whole when shown.
TEST(WorkTableWindowTest, ASegmentRepaintsItsOwnPixelsAndTheWindowShowsThePicture) {
    UiFixture f;
    TRab_stol& window = work_table_shown(f);
    ASSERT_TRUE(window.isVisible());
    auto* image = window.findChild<QWidget*>("Image1");
    window.follow();
    QCoreApplication::processEvents();
    const PaintedAreas painted(*image);

    const QRect visible = image->visibleRegion().boundingRect();
    ASSERT_GT(visible.width(), 300);
    Canvas& canvas = f.desktop->app().table.image();
    const QPoint corner = visible.topLeft();
    const QPoint points[] = {{20, 20}, {26, 16}, {100, 70}, {105, 70}};
    canvas.set_pen(QColor(255, 0, 0), 5);
    canvas.move_to(corner + points[0]);
    for (const QPoint p : points) {
        const std::size_t before = painted.areas.size();
        canvas.line_to(corner + p);
        window.follow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted.areas.size() > before; }, kPatienceMs));
    }
    ASSERT_FALSE(painted.areas.empty());
    for (const QRect& area : painted.areas) {
        EXPECT_LE(area.width() * area.height(), 100 * 70) << "a segment's own box";
    }
    EXPECT_EQ(shown(*image).copy(visible), canvas.picture().copy(visible));
}

// The job's gauge is repainted with the event loop's next paint, not at once, and at most ten
// times a second however often it moves: a repaint at every percent of a job would hold the
// interface thread, and the release of B_stop with it. Its value is taken at once all the same,
// and its last one is shown.
TEST(MainWindowGaugeTest, FollowsTheProgressWithTheNextPaintAFewTimesASecond) {
    UiFixture f;
    auto* gauge = f.widget<QProgressBar>("Gauge1");
    f.show_page(PAGE_MANUAL);
    QCoreApplication::processEvents();
    const PaintedAreas painted(*gauge);
    int painted_value = -1;
    const PaintWatch watch(*gauge, [&] { painted_value = gauge->value(); });
    f.form().Gauge1.set_progress(37);
    EXPECT_TRUE(painted.areas.empty()) << "no repaint inside the change";
    EXPECT_EQ(gauge->value(), 37);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !painted.areas.empty(); }, kPatienceMs));

    const std::size_t first = painted.areas.size();
    QElapsedTimer clock;
    clock.start();
    for (int percent = 38; percent < 100; ++percent) {
        f.form().Gauge1.set_progress(percent);
        EXPECT_EQ(gauge->value(), percent);
        QTest::qWait(2);
    }
    const auto repaints = static_cast<qint64>(painted.areas.size() - first);
    EXPECT_LE(repaints, 1 + clock.elapsed() / 100) << "in " << clock.elapsed() << " ms";
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted_value == 99; }, kPatienceMs))
        << "the last shown";
}

}  // namespace
}  // namespace mirtak
