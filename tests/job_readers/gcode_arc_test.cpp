/*
 * Runs short programs through the interpreter and checks the arcs that come out, then the helpers
 * that turn an arc into points. The table tests compare the text of the last event, so one string
 * covers direction, plane, end, centre, radius, sweep and feed. Tests that need exact numbers take
 * the GcodeArc itself from the event list. The chord test builds its circles by hand and so
 * depends on no parsing.
 */
#include "job_readers/gcode_arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "gcode_test_support.h"

namespace mirtak {
namespace {

using testing_support::refusal;
using testing_support::run_gcode;
using testing_support::run_gcode_events;

struct ArcCase {
    const char* name;
    const char* program;  // its last line draws the arc
    std::string expected;
};

// The added M2 ends the program without an entry of its own in the text list, so the last entry is
// the arc. The emptiness check must come first because back() on an empty vector is undefined;
// when it fails, it leaves the function and the remaining cases do not run.
void expect_last_arc(const std::vector<ArcCase>& cases) {
    for (const ArcCase& c : cases) {
        const auto events = run_gcode(std::string(c.program) + "\nM2\n");
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back(), c.expected) << c.name;
    }
}

// Centre offsets count from the start point unless G90.1 makes them absolute. In the G92 case the
// point 10 10 is renamed 0 0, so X10 puts the tool at 20 10; I0 J0 then means 10 10 and the end X0
// Y10 means 10 20, a quarter turn of radius 10.
TEST(GcodeArcs, CentreFormInEachPlaneAndDirection) {
    expect_last_arc({
        {"G17 ccw quarter", "G0 X10 Y0\nG3 X0 Y10 I-10 J0 F100",
         "2 arc ccw xy 0 10 0 c 0 0 0 r10 90deg F100"},
        {"G17 cw three quarters", "G0 X10 Y0\nG2 X0 Y10 I-10 F100",
         "2 arc cw xy 0 10 0 c 0 0 0 r10 270deg F100"},
        // In G18 the plane's first axis is Z and its second X: counterclockwise turns Z into X.
        {"G18 ccw quarter", "G18 G0 X0 Z10\nG3 X10 Z0 K-10 F100",
         "2 arc ccw zx 10 0 0 c 0 0 0 r10 90deg F100"},
        {"G18 cw", "G18 G0 X0 Z10\nG2 X10 Z0 K-10 F100",
         "2 arc cw zx 10 0 0 c 0 0 0 r10 270deg F100"},
        {"G19 ccw quarter", "G19 G0 Y10 Z0\nG3 Y0 Z10 J-10 F100",
         "2 arc ccw yz 0 0 10 c 0 0 0 r10 90deg F100"},
        {"G19 cw", "G19 G0 Y10 Z0\nG2 Y0 Z10 J-10 F100",
         "2 arc cw yz 0 0 10 c 0 0 0 r10 270deg F100"},
        {"the arc mode carries to an axis-only line", "G0 X10\nG3 X0 Y10 I-10 F100\nX-10 Y0 J-10",
         "3 arc ccw xy -10 0 0 c 0 0 0 r10 90deg F100"},
        {"the plane's third offset letter may be 0", "G0 X10\nG3 X0 Y10 I-10 K0 F100",
         "2 arc ccw xy 0 10 0 c 0 0 0 r10 90deg F100"},
        {"G90.1: the centre absolute, through G92's offset",
         "G0 X10 Y10\nG92 X0 Y0\nG0 X10 Y0\nG90.1 G3 X0 Y10 I0 J0 F100",
         "4 arc ccw xy 10 20 0 c 10 10 0 r10 90deg F100"},
        {"G91.1 again after G90.1", "G0 X10\nG90.1\nG91.1 G3 X0 Y10 I-10 F100",
         "3 arc ccw xy 0 10 0 c 0 0 0 r10 90deg F100"},
        {"incremental end point", "G91 G0 X10\nG3 X-10 Y10 I-10 F100",
         "2 arc ccw xy 0 10 0 c 0 0 0 r10 90deg F100"},
        {"in inches", "G20 G0 X1\nG3 X0 Y1 I-1 F10",
         "2 arc ccw xy 0 25.4 0 c 0 0 0 r25.4 90deg F254"},
    });
}

// Two circles of radius 10 pass through 0 0 and 10 10, with centres 10 0 and 0 10; direction and
// sign together choose one. With R4.99 the half chord of 5 is longer than R, so no such circle
// exists: the centre goes midway and the radius becomes 5.
TEST(GcodeArcs, RadiusFormOnEitherSideByItsSign) {
    expect_last_arc({
        {"cw, R > 0: the short way", "G2 X10 Y10 R10 F100",
         "1 arc cw xy 10 10 0 c 10 0 0 r10 90deg F100"},
        {"cw, R < 0: the long way", "G2 X10 Y10 R-10 F100",
         "1 arc cw xy 10 10 0 c 0 10 0 r10 270deg F100"},
        {"ccw, R > 0", "G3 X10 Y10 R10 F100", "1 arc ccw xy 10 10 0 c 0 10 0 r10 90deg F100"},
        {"ccw, R < 0", "G3 X10 Y10 R-10 F100", "1 arc ccw xy 10 10 0 c 10 0 0 r10 270deg F100"},
        {"a half circle", "G2 X10 Y0 R5 F100", "1 arc cw xy 10 0 0 c 5 0 0 r5 180deg F100"},
        {"R a rounding short of half the chord: centre midway", "G3 X10 Y0 R4.99 F100",
         "1 arc ccw xy 10 0 0 c 5 0 0 r5 180deg F100"},
        {"G18 with R", "G18 G2 X10 Z10 R10 F100", "1 arc cw zx 10 0 10 c 0 0 10 r10 90deg F100"},
        {"G19 with R", "G19 G3 Y10 Z10 R-10 F100", "1 arc ccw yz 0 10 10 c 0 10 0 r10 270deg F100"},
    });
}

// In the centre form an end equal to the start means a whole turn, not an arc of no length. The
// axis outside the plane travels to its own end during the turn.
TEST(GcodeArcs, FullCirclesAndHelices) {
    expect_last_arc({
        {"full circle cw", "G0 X10 Y0\nG2 X10 Y0 I-10 F100",
         "2 arc cw xy 10 0 0 c 0 0 0 r10 360deg F100"},
        {"full circle ccw, end words left out", "G0 X10 Y0\nG3 X10 I-10 F100",
         "2 arc ccw xy 10 0 0 c 0 0 0 r10 360deg F100"},
        {"one helical turn", "G0 X10 Y0 Z0\nG3 X10 Y0 Z-2 I-10 F100",
         "2 arc ccw xy 10 0 -2 c 0 0 0 r10 360deg F100"},
        {"a quarter of a helix", "G0 X10\nG3 X0 Y10 Z5 I-10 F100",
         "2 arc ccw xy 0 10 5 c 0 0 0 r10 90deg F100"},
        {"a helix in G18 moves Y", "G18 G0 Z10\nG3 X10 Z0 Y4 K-10 F100",
         "2 arc ccw zx 10 4 0 c 0 0 0 r10 90deg F100"},
    });
    // The helix climbs in proportion to the angle.
    const auto events = run_gcode_events("G0 X10 Y0 Z0\nG3 X10 Y0 Z-2 I-10 F100\nM2\n");
    // The G0 is event 0, so the arc is event 1; std::get throws if that event is of another kind.
    const auto& turn = std::get<GcodeArc>(events[1]);
    const GcodePoint half = arc_point(turn, 0.5);
    EXPECT_NEAR(half.x, -10, 1e-12);
    EXPECT_NEAR(half.y, 0, 1e-12);
    EXPECT_NEAR(half.z, -1, 1e-12);
    // Counterclockwise from 10 0, a quarter turn is at 0 10; a clockwise one would be at 0 -10.
    const GcodePoint quarter = arc_point(turn, 0.25);
    EXPECT_NEAR(quarter.x, 0, 1e-12);
    EXPECT_NEAR(quarter.y, 10, 1e-12);
    EXPECT_NEAR(quarter.z, -0.5, 1e-12);
}

// The miss is the difference between the start's and the end's distance from the centre. The cases
// bracket two limits, and keeping either is enough: one between 0.049 and 0.051 mm, the other
// between 0.08 % and 0.11 % of the radius.
TEST(GcodeArcs, AnEndOffTheCircleIsKeptWithinTheToleranceAndRefusedBeyond) {
    const struct {
        const char* program;
        const char* refused;  // "none", or the line and word named
    } cases[] = {
        {"G2 X10 Y0.5 I5 F100", "none"},      // end radius 5.025: 0.025 mm off
        {"G2 X10 Y1 I5 F100", "1 I5"},        // 5.099: 0.099 mm and 2 % off
        {"G2 X200.08 I100 F100", "none"},     // 0.08 mm, but only 0.08 % of the radius
        {"G2 X200.11 I100 F100", "1 I100"},   // 0.11 mm and 0.11 %
        {"G2 X2.049 I1 F100", "none"},        // 0.049 mm
        {"G2 X2.051 I1 F100", "1 I1"},        // 0.051 mm and 5 %
        {"G3 X10 Y0 R4.94 F100", "1 R4.94"},  // half the chord 0.06 mm beyond R
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.program), c.refused) << c.program;
    }
    // The end stays where the file puts it and the centre where it says.
    const auto events = run_gcode_events("G2 X10 Y0.5 I5 F100\nM2\n");
    const auto& arc = std::get<GcodeArc>(events[0]);
    // Compared exactly: an end pulled onto the circle would shift the start of whatever move
    // follows.
    EXPECT_EQ(arc.to, (GcodePoint{10, 0.5, 0}));
    EXPECT_EQ(arc.centre, (GcodePoint{5, 0, 0}));
    EXPECT_DOUBLE_EQ(arc.radius, 5);
    EXPECT_DOUBLE_EQ(arc.end_radius, std::hypot(5, 0.5));
}

// A whole turn starting and ending on the X axis. The centre keeps its default, and the chord test
// measures distances from the origin, so that default has to be the origin.
GcodeArc circle(double radius) {
    GcodeArc arc;
    arc.from = {radius, 0, 0};
    arc.to = arc.from;
    arc.radius = arc.end_radius = radius;
    arc.sweep = 2 * std::numbers::pi;
    return arc;
}

// For radius 10 and error 0.01, acos(0.999) is about 0.04473, so a chord may span 0.08945 radians;
// 2π over that is 70.2, rounded up to 71. Only the ratio of error to radius counts, which is why
// 10 with 0.001 and 100 with 0.01 both need 223.
TEST(GcodeArcs, FlatteningKeepsEveryChordWithinTheErrorAndEndsOnTheEnd) {
    const struct {
        double radius;
        double error;
        std::size_t chords;  // ceil(2π / (2 acos(1 − e/r)))
    } cases[] = {
        {10, 0.01, 71},
        {10, 0.001, 223},
        {100, 0.01, 223},
        {0.005, 0.01, 2},  // smaller than the error: still two chords, never one
    };
    for (const auto& c : cases) {
        const GcodeArc arc = circle(c.radius);
        EXPECT_EQ(arc_chord_count(arc, c.error), c.chords) << c.radius << " " << c.error;
        std::vector<GcodePoint> points;
        flatten_arc(
            arc, [&](const GcodePoint& p) { points.push_back(p); }, c.error);
        ASSERT_EQ(points.size(), c.chords);
        EXPECT_EQ(points.back(), arc.to);
        // The callback receives chord ends only, so the first chord has to be started from the
        // arc's own start.
        GcodePoint previous = arc.from;
        for (const GcodePoint& p : points) {
            EXPECT_NEAR(std::hypot(p.x, p.y), c.radius, 1e-9);
            // The chord's middle is where it strays farthest from the arc.
            const double sagitta =
                c.radius - std::hypot((p.x + previous.x) / 2, (p.y + previous.y) / 2);
            // Two chords of a full circle are both its diameter and stray by the whole radius, so
            // for radius 0.005 the bound is 0.005 and not the error of 0.01.
            EXPECT_LE(sagitta, std::min(c.error, c.radius) + 1e-12);
            previous = p;
        }
    }
    EXPECT_EQ(arc_chord_count(circle(10)), 71U);  // 0.01 mm unless told
    // With no error allowed the angle per chord would be zero and the count infinite.
    EXPECT_THROW(arc_chord_count(circle(10), 0), std::invalid_argument);
}

// The centre is at -2.5 0, 2.5 from the start and 2.54 from the end. Halfway round the radius is
// the mean, 2.52, straight above the centre; a fixed radius would leave a jump of 0.04 mm at the
// end.
TEST(GcodeArcs, FlatteningGoesOverFromTheStartRadiusToTheEndRadius) {
    const auto events = run_gcode_events("G3 X-5.04 Y0 I-2.5 F100\nM2\n");  // 5 mm wide, 0.04 off
    const auto& arc = std::get<GcodeArc>(events[0]);
    EXPECT_DOUBLE_EQ(arc.radius, 2.5);
    EXPECT_DOUBLE_EQ(arc.end_radius, 2.54);
    const GcodePoint middle = arc_point(arc, 0.5);
    EXPECT_NEAR(middle.x, -2.5, 1e-12);
    EXPECT_NEAR(middle.y, 2.52, 1e-12);
}

}  // namespace
}  // namespace mirtak
