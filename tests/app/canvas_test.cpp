#include "app/canvas.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <functional>
#include <vector>

#include "app/drawing_colours.h"

namespace mirtak {
namespace {

bool black_near(const Canvas& c, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (c.picture().valid(x + dx, y + dy) &&
                c.picture().pixelColor(x + dx, y + dy) == BLACK) {
                return true;
            }
        }
    }
    return false;
}

TEST(CanvasTest, ThinLinesLeaveOutTheirLastPixelWhicheverWayTheyRun) {
    const struct {
        QPoint from;
        QPoint to;
        QPoint inside;  // a pixel of the line between its ends
    } cases[] = {
        {{2, 5}, {8, 5}, {5, 5}}, {{8, 5}, {2, 5}, {5, 5}}, {{5, 2}, {5, 8}, {5, 5}},
        {{5, 8}, {5, 2}, {5, 5}}, {{2, 2}, {8, 8}, {5, 5}}, {{8, 8}, {2, 2}, {5, 5}},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        canvas.create(11, 11);
        canvas.move_to(c.from);
        canvas.line_to(c.to);
        EXPECT_EQ(canvas.picture().pixelColor(c.from), BLACK) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(canvas.picture().pixelColor(c.inside), BLACK) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(canvas.picture().pixelColor(c.to), WHITE) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(canvas.pen_position(), c.to);
    }

    Canvas dot;
    dot.create(11, 11);
    dot.move_to({5, 5});
    dot.line_to({5, 5});
    EXPECT_EQ(dot.picture().pixelColor(5, 5), WHITE) << "a thin line of no length draws nothing";
    dot.set_pen(BLACK, 3);
    dot.line_to({5, 5});
    EXPECT_EQ(dot.picture().pixelColor(5, 5), BLACK) << "a wide one leaves its dot";
}

// The ellipse of the box (0, 0)-(40, 20) has its centre at (20, 10) and semi-axes 19.5 and 9.5.
// The radial at 45 degrees meets it at (28.5, 1.5); a painter angle of 45 degrees taken as it is
// would end the arc at (33.8, 3.3), which lies at 26 degrees on the radials.
TEST(CanvasTest, ArcsRunCounterClockwiseBetweenTheRadialsOfTheirPoints) {
    const struct {
        const char* name;
        QPoint start;
        QPoint end;
        bool top, bottom, left, right, radial_45, painter_45;
    } cases[] = {
        {"45 to 135 degrees over the top",
         {30, 0},
         {10, 0},
         true,
         false,
         false,
         false,
         true,
         false},
        {"135 to 45 degrees round the bottom",
         {10, 0},
         {30, 0},
         false,
         true,
         true,
         true,
         true,
         true},
        {"the same point: the whole ellipse", {30, 0}, {30, 0}, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        canvas.create(42, 22);
        canvas.move_to({3, 3});
        canvas.arc({0, 0}, {40, 20}, c.start, c.end);
        EXPECT_EQ(black_near(canvas, 20, 1), c.top) << c.name;
        EXPECT_EQ(black_near(canvas, 20, 19), c.bottom) << c.name;
        EXPECT_EQ(black_near(canvas, 1, 10), c.left) << c.name;
        EXPECT_EQ(black_near(canvas, 39, 10), c.right) << c.name;
        EXPECT_EQ(black_near(canvas, 28, 1), c.radial_45) << c.name;
        EXPECT_EQ(black_near(canvas, 34, 3), c.painter_45) << c.name;
        EXPECT_EQ(canvas.pen_position(), QPoint(3, 3)) << c.name << ": the pen does not move";
    }
}

// A radius of 2000 pixels with the end one pixel above the rightmost start: the sweep is about
// 0.03 degrees counter-clockwise, a hair of the ellipse, not the whole of it. Within the picture
// the whole ellipse would run down its right-hand column from top to bottom.
TEST(CanvasTest, AHairOfALargeArcStaysAHair) {
    Canvas canvas;
    canvas.create(110, 110);
    canvas.arc({-3900, -1950}, {100, 2050}, {100, 50}, {100, 49});
    EXPECT_TRUE(black_near(canvas, 99, 50));
    EXPECT_FALSE(black_near(canvas, 99, 10));
    EXPECT_FALSE(black_near(canvas, 99, 90));
}

// Short wide lines and small circles are drawn from the pixels the painter covered for them once,
// anywhere on the picture; every placement, the picture's edges included, must give the painter's
// own pixels.
TEST(CanvasTest, RepeatedSmallDrawingsAreThePaintersPixelsWhereverTheyLie) {
    const auto pen = [](int width) {
        return QPen(BLUE, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };
    const struct {
        const char* name;
        int width;
        std::function<void(Canvas&, QPoint)> draw;
        std::function<void(QPainter&, QPoint)> painter;
    } cases[] = {
        {"dot", 2, [](Canvas& c, QPoint p) { c.move_to(p), c.line_to(p); },
         [&](QPainter& q, QPoint p) { q.setPen(pen(2)), q.drawPoint(p); }},
        {"steep line", 2, [](Canvas& c, QPoint p) { c.move_to(p), c.line_to(p + QPoint(3, -7)); },
         [&](QPainter& q, QPoint p) { q.setPen(pen(2)), q.drawLine(p, p + QPoint(3, -7)); }},
        {"flat line, width 3", 3,
         [](Canvas& c, QPoint p) { c.move_to(p), c.line_to(p + QPoint(-11, 2)); },
         [&](QPainter& q, QPoint p) { q.setPen(pen(3)), q.drawLine(p, p + QPoint(-11, 2)); }},
        {"circle, pen 1", 1,
         [](Canvas& c, QPoint p) {
             c.arc(p, p + QPoint(7, 6), p + QPoint(7, 3), p + QPoint(7, 3));
         },
         [&](QPainter& q, QPoint p) {
             // The box's ellipse from its rightmost point, once round.
             const QRectF ellipse(p.x() + 0.5, p.y() + 0.5, 6, 5);
             QPainterPath path;
             path.arcMoveTo(ellipse, 0);
             path.arcTo(ellipse, 0, 360);
             q.strokePath(path, pen(1));
         }},
        {"circle, pen 2", 2,
         [](Canvas& c, QPoint p) {
             c.arc(p, p + QPoint(4, 2), p + QPoint(4, 1), p + QPoint(4, 1));
         },
         [&](QPainter& q, QPoint p) {
             const QRectF ellipse(p.x() + 0.5, p.y() + 0.5, 3, 1);
             QPainterPath path;
             path.arcMoveTo(ellipse, 0);
             path.arcTo(ellipse, 0, 360);
             q.strokePath(path, pen(2));
         }},
    };
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    for (const auto& c : cases) {
        int differing = 0;
        for (int y = -3; y < kHeight + 3; ++y) {
            for (int x = -12; x < kWidth + 3; ++x) {
                Canvas canvas;
                canvas.create(kWidth, kHeight);
                canvas.set_pen(BLUE, c.width);
                c.draw(canvas, {x, y});
                QImage expected(kWidth, kHeight, QImage::Format_RGB32);
                expected.fill(Qt::white);
                {
                    QPainter painter(&expected);
                    c.painter(painter, {x, y});
                }
                differing += canvas.picture() != expected;
            }
        }
        EXPECT_EQ(differing, 0) << c.name;
    }
}

// What a preview draws, with and without a painting session: the same pixels, the thin lines'
// last pixels left out and the picture recreated half way included.
TEST(CanvasTest, APaintingSessionDrawsWhatSeparatePaintersDraw) {
    const auto draw = [](Canvas& c) {
        c.create(50, 40);
        c.set_pen(SILVER, 1);
        c.move_to({0, 39});
        c.line_to({49, 0});
        c.line_to({10, 30});
        c.set_pen(RED, 2);
        c.line_to({12, 31});
        c.line_to({12, 31});
        c.arc({3, 3}, {9, 9}, {9, 6}, {9, 6});
        c.arc({-30, -20}, {60, 45}, {60, 10}, {0, 0});
        const QPoint path[] = {{5, 35}, {20, 20}, {45, 38}};
        c.polyline(path, 3);
    };
    Canvas apart;
    draw(apart);
    Canvas session;
    session.create(20, 20);
    const Canvas::PaintingSession painting(session);
    session.set_pen(BLUE, 2);
    session.line_to({15, 15});
    draw(session);
    EXPECT_EQ(session.picture(), apart.picture());
}

}  // namespace
}  // namespace mirtak

namespace mirtak {
namespace {

// A window that shows the canvas and repaints only the changed area after each drawing must show
// exactly the picture: every pixel a drawing set lies inside the area it reports, and the area of
// a short segment is its own few pixels, not the picture.
TEST(CanvasTest, TheChangedAreaHoldsEveryPixelADrawingSet) {
    Canvas canvas;
    canvas.create(300, 200);
    QImage shown = canvas.picture().copy();
    EXPECT_EQ(canvas.take_changed(), QRect(0, 0, 300, 200)) << "a new picture is all changed";
    EXPECT_TRUE(canvas.take_changed().isEmpty());

    const QPoint hole_box[] = {{40, 40}, {49, 52}};
    const QPoint outline[] = {{0, 199}, {0, 120}, {150, 120}, {150, 199}};
    const struct {
        const char* name;
        std::function<void(Canvas&)> draw;
        int largest_side;
    } drawings[] = {
        {"a thin line right",
         [](Canvas& c) {
             c.move_to({10, 10}), c.line_to({60, 20});
         },
         56},
        {"a thin line up and left",
         [](Canvas& c) {
             c.line_to({5, 3});
         },
         62},
        {"a short wide trace segment",
         [](Canvas& c) {
             c.set_pen(RED, 5), c.move_to({100, 100}), c.line_to({106, 97});
         },
         16},
        {"the same segment elsewhere, from its footprint",
         [](Canvas& c) {
             c.move_to({150, 60}), c.line_to({156, 57});
         },
         16},
        {"a long wide travel line",
         [](Canvas& c) {
             c.set_pen(GREY, 3), c.line_to({280, 190});
         },
         140},
        {"a drilled hole's dot",
         [](Canvas& c) {
             c.set_pen(RED, 20), c.line_to({280, 190});
         },
         30},
        {"a wide line off the picture's edge",
         [](Canvas& c) {
             c.set_pen(BLUE, 7), c.move_to({290, 5}), c.line_to({320, -10});
         },
         30},
        {"a small arc",
         [&](Canvas& c) {
             c.set_pen(BLACK, 1), c.arc(hole_box[0], hole_box[1], {49, 40}, {49, 40}, 360);
         },
         20},
        {"a large wide arc",
         [](Canvas& c) {
             c.set_pen(BLUE, 9), c.arc({20, 20}, {220, 180}, {220, 20}, {20, 180});
         },
         230},
        {"a table outline", [&](Canvas& c) { c.set_pen(BLUE, 7), c.polyline(outline, 4); }, 200},
    };
    for (const auto& d : drawings) {
        const QImage before = canvas.picture().copy();
        d.draw(canvas);
        const QRect changed = canvas.take_changed();
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (before.pixel(x, y) != canvas.picture().pixel(x, y)) {
                    ASSERT_TRUE(changed.contains(x, y)) << d.name << " set " << x << "," << y;
                }
            }
        }
        EXPECT_FALSE(changed.isEmpty()) << d.name;
        EXPECT_LE(std::max(changed.width(), changed.height()), d.largest_side) << d.name;
        QPainter repaint(&shown);
        repaint.drawImage(changed.topLeft(), canvas.picture(), changed);
    }
    EXPECT_EQ(shown, canvas.picture());

    const QImage small = canvas.picture().scaled(150, 100);
    canvas.draw_scaled(small, 1);
    EXPECT_EQ(canvas.take_changed(), QRect(0, 0, 150, 100));
    canvas.fill_white();
    EXPECT_EQ(canvas.take_changed(), QRect(0, 0, 300, 200));
}

}  // namespace
}  // namespace mirtak
