#include "app/canvas.h"

#include <gtest/gtest.h>

#include <QColor>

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

}  // namespace
}  // namespace mirtak
