// Entities given in an object coordinate system, as a CAD program writes them after a mirror or
// in a turned plane, plotted where they lie seen from above.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "import/import_command_line.h"
#include "modern_drawings_fixture.h"

namespace mirtak {
namespace {

constexpr double kPi = std::numbers::pi;

// Where the drawings of modern_drawings.py land, worked out by hand. The extrusion (0, 0, -1)
// runs the object x axis the other way. The extrusion (0.6, 0, 0.8) lies far from the world's z
// axis, so its object x axis is (0, 0, 1) × (0.6, 0, 0.8), that is (0, 1, 0), and its y axis
// (0.6, 0, 0.8) × (0, 1, 0) = (-0.8, 0, 0.6): a point (x, y) of its plane at height z lies at
// x (0, 1, 0) + y (-0.8, 0, 0.6) + z (0.6, 0, 0.8) and is seen from above at (-0.8 y + 0.6 z, x).
Point mirrored(Point p, double) {
    return {-p.x, p.y};
}
Point tilted(Point p, double z) {
    return {-0.8 * p.y + 0.6 * z, p.x};
}
using Land = Point (*)(Point, double);

Samples along(const std::function<Point(double)>& curve, double from, double to) {
    constexpr int kSteps = 20000;
    Samples s;
    for (int k = 0; k <= kSteps; ++k) {
        s.push_back(curve(from + (to - from) * k / kSteps));
    }
    return s;
}

void append(Samples& to, const Samples& more) {
    to.insert(to.end(), more.begin(), more.end());
}

Point on_circle(Point c, double r, double a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// The entities in their own coordinates: the circle and the arc of radius 3 round (20, 10) at
// height 2; the polylines at height 3, a line from (10, 0) to (16, 0) and a half circle on to
// (16, 6) round (16, 3), counter-clockwise in their plane; the block, a line from (0, 0) to
// (6, 0), a half circle round (6, 2) on to (6, 4) and a quadratic spline from there by (3, 7) to
// (0, 4), placed at (10, 20) at height 2, turned by 30 degrees.
Samples circle(Land land) {
    return along([=](double a) { return land(on_circle({20, 10}, 3, a), 2); }, 0, 2 * kPi);
}
Samples arc(Land land) {
    return along([=](double a) { return land(on_circle({20, 10}, 3, a), 2); }, 0, kPi / 2);
}
Samples polyline(Land land) {
    Samples s = along([=](double t) { return land({10 + 6 * t, 0}, 3); }, 0, 1);
    append(s, along(
                  [=](double a) {
                      return land(on_circle({16, 3}, 3, a), 3);
                  },
                  -kPi / 2, kPi / 2));
    return s;
}
Samples insert(Land land) {
    const auto placed = [land](Point p) {
        const double turn = kPi / 6;
        return land({10 + p.x * std::cos(turn) - p.y * std::sin(turn),
                     20 + p.x * std::sin(turn) + p.y * std::cos(turn)},
                    2);
    };
    Samples s = along([=](double t) { return placed({6 * t, 0}); }, 0, 1);
    append(s, along([=](double a) { return placed(on_circle({6, 2}, 2, a)); }, -kPi / 2, kPi / 2));
    append(s, along(
                  [=](double t) {
                      const double a = (1 - t) * (1 - t);
                      const double b = 2 * t * (1 - t);
                      const double c = t * t;
                      return placed({6 * a + 3 * b, 4 * a + 7 * b + 4 * c});
                  },
                  0, 1));
    return s;
}

// An ellipse's centre and major axis are points of the world; its minor axis is half the
// extrusion crossed with the major axis. Mirrored: (0, 0, -1) × (4, 1.5, 0) / 2 = (0.75, -2, 0),
// so it runs clockwise seen from above. Tilted: (0.6, 0, 0.8) × (0, 4, 0) / 2 = (-1.6, 0, 1.2).
// Either runs from its major axis through three quarters of a turn.
Samples ellipse(Point major, Point minor) {
    return along(
        [=](double t) {
            return Point{30 + major.x * std::cos(t) + minor.x * std::sin(t),
                         10 + major.y * std::cos(t) + minor.y * std::sin(t)};
        },
        0, 3 * kPi / 2);
}

TEST_F(ModernDrawings, EntitiesInAnObjectCoordinateSystemPlotWhereTheyLieSeenFromAbove) {
    const struct {
        const char* name;
        Samples where;
        std::vector<std::string> projected;  // the kinds counted as projected, once each
    } cases[] = {
        {"circle_mirrored", circle(mirrored), {}},
        {"arc_mirrored", arc(mirrored), {}},
        {"lwpolyline_mirrored", polyline(mirrored), {}},
        {"polyline_mirrored", polyline(mirrored), {}},
        {"ellipse_mirrored", ellipse({4, 1.5}, {0.75, -2}), {}},
        {"insert_mirrored", insert(mirrored), {}},
        {"circle_tilted", circle(tilted), {"CIRCLE"}},
        {"arc_tilted", arc(tilted), {"ARC"}},
        {"lwpolyline_tilted", polyline(tilted), {"LWPOLYLINE"}},
        {"polyline_tilted", polyline(tilted), {"POLYLINE"}},
        {"ellipse_tilted", ellipse({0, 4}, {-1.6, 0}), {"ELLIPSE"}},
        // The block's line keeps its heights, as every LINE does; its arc and spline are projected.
        {"insert_tilted", insert(tilted), {"ARC", "SPLINE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult r = import(c.name);
        ImportJobFixture job;
        job.run_plot(r.files[0].written);
        job.expect_drawn(c.where, kPlotTolerance);
        EXPECT_TRUE(r.files[0].dropped.kinds().empty());
        std::vector<std::pair<std::string, std::size_t>> projected;
        const std::vector<std::string> report = import_report(r);
        for (const std::string& kind : c.projected) {
            projected.emplace_back(kind, 1);
            EXPECT_NE(std::find(report.begin(), report.end(),
                                std::string(c.name) +
                                    ".dxf: наклонено к плоскости XY, перенесена проекция: " + kind +
                                    " — 1"),
                      report.end());
        }
        EXPECT_EQ(r.files[0].dropped.projected(), projected);
    }
}

}  // namespace
}  // namespace mirtak
