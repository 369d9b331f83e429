// A board's copper as the Gerber job draws it after the import: clear objects cutting what came
// before them, filled shapes drawn inside their edge by the pen's radius, pads smaller than the pen
// flashed, shapes narrower than it named, rectangles' strokes with square ends and oblongs' with
// the shape they sweep, thermals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board_layer_fixture.h"
#include "import/import_command_line.h"

namespace mirtak {
namespace {

constexpr double kPi = std::numbers::pi;

// A region of one contour through `corners`, closed.
std::string region(const std::vector<Point>& corners) {
    std::string s = "G36*\n" + at(corners[0].x, corners[0].y) + "D02*\n";
    for (std::size_t k = 1; k <= corners.size(); ++k) {
        const Point& p = corners[k % corners.size()];
        s += at(p.x, p.y) + "D01*\n";
    }
    return s + "G37*\n";
}

std::string box(double x0, double y0, double x1, double y1) {
    return region({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

void sample_box(Samples& s, double x0, double y0, double x1, double y1) {
    sample_segment(s, {x0, y0}, {x1, y0});
    sample_segment(s, {x1, y0}, {x1, y1});
    sample_segment(s, {x1, y1}, {x0, y1});
    sample_segment(s, {x0, y1}, {x0, y0});
}

// The box grown by `r`: its sides moved out, its corners round.
void sample_grown_box(Samples& s, double x0, double y0, double x1, double y1, double r) {
    sample_segment(s, {x0, y0 - r}, {x1, y0 - r});
    sample_segment(s, {x1 + r, y0}, {x1 + r, y1});
    sample_segment(s, {x1, y1 + r}, {x0, y1 + r});
    sample_segment(s, {x0 - r, y1}, {x0 - r, y0});
    sample_arc(s, {x1, y0}, r, -kPi / 2, kPi / 2);
    sample_arc(s, {x1, y1}, r, 0, kPi / 2);
    sample_arc(s, {x0, y1}, r, kPi / 2, kPi / 2);
    sample_arc(s, {x0, y0}, r, kPi, kPi / 2);
}

void sample_circle(Samples& s, Point c, double r) {
    sample_arc(s, c, r, 0, 2 * kPi);
}

void sample_polygon(Samples& s, const std::vector<Point>& corners) {
    for (std::size_t k = 0; k < corners.size(); ++k) {
        sample_segment(s, corners[k], corners[(k + 1) % corners.size()]);
    }
}

// The marker's ring round a round pad: its diameter less the whole 0.5 mm marker.
double ring(double diameter) {
    return diameter / 2 - 0.5;
}

// A track of the current aperture, away from the rest, that makes D10 the finest round aperture
// the file draws with, and so the pen.
const std::string kPenTrack = "D10*\n" + stroke({0, 40}, {1, 40});

void sample_pen_track(Samples& s) {
    sample_segment(s, {0, 40}, {1, 40});
}

// What the writers of boards put down as clear objects over copper drawn before, each as its
// file and the lines the marker must draw. The pen is the 0.25 mm track's.
TEST(BoardCopper, ClearObjectsTakeAwayTheCopperDrawnBeforeThemAndNothingAfter) {
    const std::string apertures = "%ADD10C,0.250000*%\n%ADD11C,1.600000*%\n%ADD12C,2.400000*%\n";
    constexpr double p = 0.125;
    struct Case {
        const char* name;
        std::string body;
        Samples drawn;
    };
    std::vector<Case> cases;
    {
        // A plane as OrCAD and PADS write it: the pour, clear pads the size of the clearance,
        // then the pads dark again. The pour goes round each clearance half a pen off it.
        Case c{"plane cleared round its pads", "", {}};
        c.body = box(0, 0, 10, 6) + "%LPC*%\nD12*\n" + flash(3, 3) + flash(7, 3) +
                 "%LPD*%\nD11*\n" + flash(3, 3) + flash(7, 3);
        sample_box(c.drawn, p, p, 10 - p, 6 - p);
        for (const double x : {3.0, 7.0}) {
            sample_circle(c.drawn, {x, 3}, 1.2 + p);
            sample_circle(c.drawn, {x, 3}, ring(1.6));
        }
        cases.push_back(std::move(c));
    }
    {
        // A clear line drawn after a track cuts it; the clear pad drawn before the second track
        // does not touch it. The cut track ends half its width off the cleared line.
        Case c{"track cut by a clear line after it", "", {}};
        c.body = "D10*\n" + stroke({0, 1}, {10, 1}) + "%LPC*%\nD11*\n" + flash(5, 4) +
                 stroke({5, 0}, {5, 2}) + "%LPD*%\nD10*\n" + stroke({0, 4}, {10, 4});
        sample_segment(c.drawn, {0, 1}, {5 - 0.8 - p, 1});
        sample_segment(c.drawn, {5 + 0.8 + p, 1}, {10, 1});
        sample_segment(c.drawn, {0, 4}, {10, 4});
        cases.push_back(std::move(c));
    }
    {
        // A pad and a pour cut by a clear region over their right halves: what is left of each
        // is drawn round inside its edge, the pad no longer as a flash.
        Case c{"pad and pour halved by a clear region", "", {}};
        c.body = "D11*\n" + flash(2, 2) + box(4, 0, 8, 4) + "%LPC*%\n" + box(2, 1, 9, 3);
        const double r = 0.8 - p;
        const double a = std::acos(-p / r);
        sample_arc(c.drawn, {2, 2}, r, a, 2 * kPi - 2 * a);
        sample_segment(c.drawn, {2 - p, 2 - r * std::sin(a)}, {2 - p, 2 + r * std::sin(a)});
        sample_box(c.drawn, 4 + p, p, 8 - p, 1 - p);
        sample_box(c.drawn, 4 + p, 3 + p, 8 - p, 4 - p);
        cases.push_back(std::move(c));
    }
    {
        // A pour as KiCad writes it, going round its hole through a cut: the hole is a hole, its
        // corners rounded by the pen, and the cut draws nothing.
        Case c{"pour with a hole through a cut", "", {}};
        c.body = region({{0, 0},
                         {10, 0},
                         {10, 6},
                         {0, 6},
                         {0, 3},
                         {3, 3},
                         {3, 4},
                         {6, 4},
                         {6, 2},
                         {3, 2},
                         {3, 3},
                         {0, 3}});
        sample_box(c.drawn, p, p, 10 - p, 6 - p);
        sample_grown_box(c.drawn, 3, 2, 6, 4, p);
        cases.push_back(std::move(c));
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported imported;
        import_layer(imported, layer(apertures, kPenTrack + c.body));
        EXPECT_TRUE(imported.notes.empty());
        sample_pen_track(c.drawn);
        imported.expect_drawn(c.drawn);
    }
}

// A pour cut by more clear pads than are taken away at once (their circles fine enough to make
// many points) loses every one of them.
TEST(BoardCopper, APourCutByManyClearPadsHasEveryHole) {
    std::string body = kPenTrack + box(0, 0, 29, 26) + "%LPC*%\nD11*\n";
    Samples drawn;
    sample_pen_track(drawn);
    constexpr double p = 0.125;
    sample_box(drawn, p, p, 29 - p, 26 - p);
    for (int i = 0; i < 28; ++i) {
        for (int j = 0; j < 25; ++j) {
            body += flash(1 + i, 1 + j);
            sample_circle(drawn, {1.0 + i, 1.0 + j}, 0.25 + p);
        }
    }
    ImportOptions fine;
    fine.tolerance = 0.001;
    Imported imported;
    import_layer(imported, layer("%ADD10C,0.250000*%\n%ADD11C,0.500000*%\n", body), fine);
    imported.expect_drawn(drawn);
}

// A round pad that clear objects cut is drawn round with the pen, which the file then defines
// though it has no filled shapes of its own; a dot of a stroke within a clear object is gone.
TEST(BoardCopper, ARoundPadCutByAClearPadIsDrawnWithThePen) {
    ImportOptions options;
    options.pen = 0.2;
    Imported imported;
    import_layer(imported,
                 layer("%ADD11C,1.600000*%\n%ADD12C,1.000000*%\n",
                       "D11*\n" + flash(2, 2) + stroke({5, 2}, {5, 2}) + "%LPC*%\nD12*\n" +
                           flash(2.8, 2) + flash(5, 2)),
                 options);
    EXPECT_NE(imported.text.find("%ADD11C,0.20*%\n"), std::string::npos) << imported.text;
    // The pad less the clear pad, 0.1 mm inside: the pad's circle shrunk, the clear one grown.
    Samples drawn;
    Samples big;
    sample_circle(big, {2, 2}, 0.7);
    for (const Point& p : big) {
        if (std::hypot(p.x - 2.8, p.y - 2) >= 0.6) {
            drawn.push_back(p);
        }
    }
    Samples small;
    sample_circle(small, {2.8, 2}, 0.6);
    for (const Point& p : small) {
        if (std::hypot(p.x - 2, p.y - 2) <= 0.7) {
            drawn.push_back(p);
        }
    }
    imported.expect_drawn(drawn);
}

// The pen is the finest round aperture of the file unless one is asked for; a filled shape is
// drawn its radius inside its edge, so that its copper keeps its size however wide the pen.
TEST(BoardCopper, FilledShapesAreDrawnThePensRadiusInsideTheirEdge) {
    const struct {
        const char* name;
        const char* apertures;
        std::optional<double> pen;
        double inset;
    } cases[] = {
        {"finest aperture 0.25 mm", "%ADD10C,0.250000*%\n%ADD11C,1.820000*%\n", {}, 0.125},
        {"finest aperture 1.82 mm", "%ADD10C,1.820000*%\n", {}, 0.91},
        {"--pen 0.5", "%ADD10C,1.820000*%\n", 0.5, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportOptions options;
        options.pen = c.pen;
        Imported imported;
        import_layer(imported,
                     layer(c.apertures, "D10*\n" + stroke({0, 10}, {3, 10}) + box(0, 0, 10, 6)),
                     options);
        Samples drawn;
        sample_segment(drawn, {0, 10}, {3, 10});
        sample_box(drawn, c.inset, c.inset, 10 - c.inset, 6 - c.inset);
        imported.expect_drawn(drawn);
        EXPECT_TRUE(imported.notes.empty());
    }
}

// --pen is a width in mm above 0.
TEST(BoardCopper, ThePenIsAskedForInMillimetres) {
    EXPECT_EQ(parse_import_command({"--pen", "0.3", "out", "board.gtl"}).options.pen, 0.3);
    EXPECT_FALSE(parse_import_command({"out", "board.gtl"}).options.pen);
    for (const char* bad : {"0", "-0.2", "wide", "nan"}) {
        EXPECT_THROW(parse_import_command({"--pen", bad, "out", "board.gtl"}),
                     std::invalid_argument)
            << bad;
    }
}

// A pad no larger than the pen is a flash at its centre as wide as its larger side; a shape, or
// part of one, narrower than the pen is drawn along its own edge and named, not left out.
TEST(BoardCopper, PadsSmallerThanThePenAreFlashedAndNarrowerShapesNamed) {
    const std::string apertures =
        "%ADD10C,0.250000*%\n%ADD11R,0.200000X0.150000*%\n%ADD12R,0.200000X3.000000*%\n";
    // Two squares joined by a neck 0.1 mm wide.
    const std::string dumbbell = region({{0, 0},
                                         {2, 0},
                                         {2, 0.95},
                                         {3, 0.95},
                                         {3, 0},
                                         {5, 0},
                                         {5, 2},
                                         {3, 2},
                                         {3, 1.05},
                                         {2, 1.05},
                                         {2, 2},
                                         {0, 2}});
    Imported imported;
    import_layer(imported, layer(apertures, kPenTrack + dumbbell + "D11*\n" + flash(6, 1) +
                                                "D12*\n" + flash(7, 1)));
    EXPECT_EQ(imported.notes,
              (Notes{{"точная ширина частей фигур уже пера (обведены по своему краю)", 1},
                     {"точная ширина фигур уже пера (обведены по своему краю)", 1}}));
    // The small pad: the pen's aperture and one of 0.2 mm for it, flashed where it lies.
    EXPECT_NE(imported.text.find("%ADD10C,0.25*%\n%ADD11C,0.20*%\n"), std::string::npos)
        << imported.text;
    EXPECT_NE(imported.text.find("G54D11*\nX1600Y1100D03*\n"), std::string::npos) << imported.text;
    constexpr double p = 0.125;
    Samples drawn;
    sample_pen_track(drawn);
    sample_box(drawn, p, p, 2 - p, 2 - p);
    sample_box(drawn, 3 + p, p, 5 - p, 2 - p);
    sample_box(drawn, 2, 0.95, 3, 1.05);
    // The squares' outlines bend round the corners where the neck leaves them, to meet halfway
    // across its mouth.
    const double bend = std::asin(0.05 / p);
    sample_arc(drawn, {2, 0.95}, p, kPi - bend, bend);
    sample_arc(drawn, {2, 1.05}, p, kPi, bend);
    sample_arc(drawn, {3, 0.95}, p, 0, bend);
    sample_arc(drawn, {3, 1.05}, p, -bend, bend);
    sample_circle(drawn, {6, 1}, 0.5 - 0.1);
    sample_box(drawn, 6.9, -0.5, 7.1, 2.5);
    imported.expect_drawn(drawn);
}

// A disc finer than the pen given as thousands of vertices a fraction of a micrometre apart, as a
// file may make it: its inset is empty and it is drawn along its edge, as a coarse one is. Moved
// inwards, each of its edges crossed nearly every other, which kept a small file's import busy for
// half a minute.
TEST(BoardCopper, AFinelyDividedShapeNarrowerThanThePenIsDrawnAlongItsEdge) {
    constexpr Point centre{5, 5};
    constexpr double r = 0.1;
    std::vector<Point> disc;
    for (int k = 0; k < 8000; ++k) {
        const double a = 2 * kPi * k / 8000;
        disc.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    Imported imported;
    import_layer(imported, layer("%ADD10C,0.250000*%\n", kPenTrack + region(disc)));
    EXPECT_EQ(imported.notes,
              (Notes{{"точная ширина фигур уже пера (обведены по своему краю)", 1}}));
    Samples drawn;
    sample_pen_track(drawn);
    sample_circle(drawn, centre, r);
    imported.expect_drawn(drawn);
}

// The corners of the convex polygon `corners` (counter-clockwise) moved `by` inwards.
std::vector<Point> inset_convex(const std::vector<Point>& corners, double by) {
    const std::size_t n = corners.size();
    std::vector<Point> out;
    for (std::size_t k = 0; k < n; ++k) {
        // The sides before and after corner k, each moved along its inward normal.
        const Point a = corners[(k + n - 1) % n];
        const Point b = corners[k];
        const Point c = corners[(k + 1) % n];
        const auto moved = [&](Point from, Point to) {
            const double len = std::hypot(to.x - from.x, to.y - from.y);
            const Point normal{-(to.y - from.y) / len * by, (to.x - from.x) / len * by};
            return std::pair{Point{from.x + normal.x, from.y + normal.y},
                             Point{to.x - from.x, to.y - from.y}};
        };
        const auto [p1, d1] = moved(a, b);
        const auto [p2, d2] = moved(b, c);
        const double t =
            ((p2.x - p1.x) * d2.y - (p2.y - p1.y) * d2.x) / (d1.x * d2.y - d1.y * d2.x);
        out.push_back({p1.x + t * d1.x, p1.y + t * d1.y});
    }
    return out;
}

// A rectangle drawn along a line covers the rectangle at every point of it: square ends, and
// along a slant the six-sided hull of the two end rectangles.
TEST(BoardCopper, RectanglesStrokesHaveSquareEnds) {
    Imported imported;
    import_layer(imported, layer("%ADD10C,0.250000*%\n%ADD11R,1.000000X0.500000*%\n"
                                 "%ADD12R,1.000000X1.000000*%\n",
                                 "D11*\n" + stroke({1, 1}, {5, 1}) + "D12*\n" +
                                     stroke({1, 3}, {3, 5}) + "D10*\n" + stroke({7, 0}, {7, 6})));
    constexpr double p = 0.125;
    Samples drawn;
    sample_box(drawn, 0.5 + p, 0.75 + p, 5.5 - p, 1.25 - p);
    sample_polygon(
        drawn,
        inset_convex({{0.5, 2.5}, {1.5, 2.5}, {3.5, 4.5}, {3.5, 5.5}, {2.5, 5.5}, {0.5, 3.5}}, p));
    sample_segment(drawn, {7, 0}, {7, 6});
    imported.expect_drawn(drawn);
}

// The outline of the hull of discs of radius `r` round `centres`: the hull of the centres with its
// sides moved out by `r` and its corners round.
void sample_disc_hull(Samples& s, std::vector<Point> centres, double r) {
    std::sort(centres.begin(), centres.end(),
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto turn = [](Point o, Point a, Point b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Point> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = hull.size();
        for (const Point& c : centres) {
            while (hull.size() >= base + 2 && turn(hull[hull.size() - 2], hull.back(), c) <= 0) {
                hull.pop_back();
            }
            hull.push_back(c);
        }
        hull.pop_back();
        std::reverse(centres.begin(), centres.end());
    }
    const std::size_t n = hull.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Point a = hull[k];
        const Point b = hull[(k + 1) % n];
        const Point c = hull[(k + 2) % n];
        const double side = std::atan2(b.y - a.y, b.x - a.x) - kPi / 2;
        const Point out{r * std::cos(side), r * std::sin(side)};
        sample_segment(s, {a.x + out.x, a.y + out.y}, {b.x + out.x, b.y + out.y});
        const double next = std::atan2(c.y - b.y, c.x - b.x) - kPi / 2;
        // Turning left round a counter-clockwise hull: a sweep of up to half a turn.
        sample_arc(s, b, r, side, std::fmod(next - side + 4 * kPi, 2 * kPi));
    }
}

// An oblong drawn along a line covers the oblong at every point of it: the hull of its two half
// circles at both ends, whichever way the line runs, inset by the pen's radius; one of equal sides
// is a circle, drawn as a line.
TEST(BoardCopper, OblongsStrokesAreTheShapeTheOblongSweeps) {
    constexpr double p = 0.125;
    struct Case {
        const char* name;
        const char* aperture;
        Point from;
        Point to;
        std::vector<Point> centres;  // of the half circles at both ends; none for a round stroke
        double radius;
    };
    const std::vector<Case> cases = {
        {"along its length",
         "O,2.000000X1.000000",
         {1, 1},
         {5, 1},
         {{0.5, 1}, {1.5, 1}, {4.5, 1}, {5.5, 1}},
         0.5},
        {"across its length",
         "O,2.000000X1.000000",
         {8, 0},
         {8, 4},
         {{7.5, 0}, {8.5, 0}, {7.5, 4}, {8.5, 4}},
         0.5},
        {"upright, on a slant",
         "O,1.000000X2.000000",
         {11, 0},
         {14, 3},
         {{11, -0.5}, {11, 0.5}, {14, 2.5}, {14, 3.5}},
         0.5},
        {"of equal sides", "O,1.000000X1.000000", {1, 10}, {5, 10}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported imported;
        import_layer(imported,
                     layer("%ADD10C,0.250000*%\n%ADD11" + std::string(c.aperture) + "*%\n",
                           "D11*\n" + stroke(c.from, c.to) + kPenTrack));
        Samples drawn;
        if (c.centres.empty()) {
            sample_segment(drawn, c.from, c.to);
        } else {
            sample_disc_hull(drawn, c.centres, c.radius - p);
        }
        sample_pen_track(drawn);
        imported.expect_drawn(drawn);
    }
}

// The four pieces of a thermal relief round `centre`, turned by `degrees`: outer and inner arcs
// and the straight sides along the gaps.
void sample_thermal(Samples& s, Point centre, double outer, double inner, double gap,
                    double degrees) {
    const double big = outer / 2;
    const double small = inner / 2;
    const double h = gap / 2;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double turn = degrees * kPi / 180 + quarter * kPi / 2;
        const auto place = [&](Point p) {
            return Point{centre.x + p.x * std::cos(turn) - p.y * std::sin(turn),
                         centre.y + p.x * std::sin(turn) + p.y * std::cos(turn)};
        };
        Samples piece;
        sample_arc(piece, {0, 0}, big, std::asin(h / big), kPi / 2 - 2 * std::asin(h / big));
        sample_arc(piece, {0, 0}, small, std::asin(h / small), kPi / 2 - 2 * std::asin(h / small));
        const double in = std::sqrt(small * small - h * h);
        const double out = std::sqrt(big * big - h * h);
        sample_segment(piece, {h, in}, {h, out});
        sample_segment(piece, {in, h}, {out, h});
        for (const Point& p : piece) {
            s.push_back(place(p));
        }
    }
}

// Macro primitives as the format defines them, drawn with a fine pen so that the drawing lies on
// their edges: the thermal's four pieces of ring, and a primitive with exposure off taking away
// what the ones before it covered.
TEST(BoardCopper, MacroThermalsAndClearPrimitivesAreDrawnAsTheFormatDefinesThem) {
    const std::string apertures =
        "%AMTHERMAL*7,0,0,2.0,1.4,0.3,45*%\n%AMDONUT*1,1,2.0,0,0*1,0,1.0,0,0*%\n"
        "%ADD10C,0.250000*%\n%ADD11THERMAL*%\n%ADD12DONUT*%\n";
    ImportOptions fine;
    fine.pen = 0.02;
    Imported imported;
    import_layer(imported, layer(apertures, "D11*\n" + flash(5, 5) + "D12*\n" + flash(9, 5)), fine);
    EXPECT_TRUE(imported.notes.empty());
    Samples drawn;
    sample_thermal(drawn, {5, 5}, 2.0, 1.4, 0.3, 45);
    sample_circle(drawn, {9, 5}, 1.0);
    sample_circle(drawn, {9, 5}, 0.5);
    imported.expect_drawn(drawn, kDrawn + 0.01);
}

}  // namespace
}  // namespace mirtak
