/*
 * Runs risunok, the flat plotting job, on small DXF files and checks pen lifts, chord counts,
 * rounding, stopping and errors. A test fills in the form of a fresh JobFixture, passes the
 * drawing with use_dxf and runs the job. The fixture's record is then compared with positions
 * worked out here: path holds the points passed and releases the ends of moves. Form fields must
 * be set before the job runs, since it reads them while running.
 */
#include "jobs/plot_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "core/moves.h"
#include "job_fixture.h"

namespace mirtak {
namespace {

using Heights = std::vector<double>;

// Expected points need the job's own short value of pi. With a fuller one, 360 degrees would no
// longer end just under the full turn, as the circle test expects.
constexpr long double kPlotPi = 3.14159L;

// One coordinate of a point on a circle: pass std::cos for X and std::sin for Y. The angle is
// worked out in long double and narrowed to double only once, for the call to f.
double chord(double centre, double r, double degrees, double (*f)(double)) {
    return centre + r * f(static_cast<double>(degrees * kPlotPi / 180));
}

TEST(PlotJobTest, PenLiftsOnlyBetweenEntitiesMoreThanAHundredthApart) {
    struct Case {
        double gap;
        Heights heights;
    };
    const Case cases[] = {
        {0, {0}},           // a shared end point: drawn on without lifting
        {0.009, {0}},       // within the tolerance: drawn on, the pen slides over
        {0.02, {0, 1, 0}},  // lifted, carried at the travel height, lowered
    };
    for (const Case& c : cases) {
        JobFixture job;
        // Three digits keep the 0.009 gap as it is; with two, 10.009 would be read as 10.01.
        job.machine.form.MaskEdit1.set_text("3");
        job.use_dxf(job.write_file("lines.dxf",
                                   dxf({line(0, 0, 10, 0), line(10 + c.gap, 0, 10 + c.gap, 5)})));
        risunok(job.machine);
        EXPECT_EQ(job.heights_of_xy_travel(), c.heights) << "gap " << c.gap;
        EXPECT_DOUBLE_EQ(job.tool().x, on_step(10 + c.gap));
        EXPECT_DOUBLE_EQ(job.tool().y, 5);
        EXPECT_EQ(job.tool().z, 0) << "the job leaves the pen down at the last entity's end";
    }
}

// The line starts where the tool stands, so there is no approach and no lift, and its zero length
// leaves nothing to draw.
TEST(PlotJobTest, LineAtTheCurrentPositionMovesNothing) {
    JobFixture job;
    job.use_dxf(job.write_file("dot.dxf", dxf({line(0, 0, 0, 0)})));
    risunok(job.machine);
    EXPECT_TRUE(job.data_writes().empty());
}

TEST(PlotJobTest, CircleIsApproachedRaisedAndDrawnAs361Chords) {
    JobFixture job;
    // With this box checked each move ends in a motor release, so the size of releases counts
    // moves and its index tells which move a point ended.
    job.machine.form.CheckBox16.set_checked(true);
    job.use_dxf(job.write_file("circle.dxf", dxf({circle(10, 10, 5)})));
    risunok(job.machine);

    EXPECT_EQ(job.heights_of_xy_travel(), (Heights{1, 0}));
    // Lift, rapid, lower, then one move per degree from 0 to 360.
    EXPECT_EQ(job.releases.size(), 3u + 361u);
    const ToolPoint lowered = job.releases[2];
    EXPECT_DOUBLE_EQ(lowered.x, 15);
    EXPECT_DOUBLE_EQ(lowered.y, 10);
    EXPECT_EQ(lowered.z, 1);
    // The last chord ends at 360 x 3.14159 / 180 rad, a hair short of (15, 10), which is the
    // start point in whole steps.
    EXPECT_LT(chord(10, 5, 360, std::sin), 10);
    // 360 x 3.14159 / 180 is 6.28318, a little under a full turn, so Y comes out about 0.00003
    // below 10, far less than a step.
    EXPECT_DOUBLE_EQ(job.tool().x, 15);
    EXPECT_DOUBLE_EQ(job.tool().y, 10);
    // Points at Z 0 are the drawn ones. A one-degree chord at radius 5 dips only about 0.0002
    // inside the circle, so nearly all of the 0.015 is left for whole steps.
    for (const ToolPoint& p : job.path) {
        if (p.z == 0) {
            EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 5, 0.015);
        }
    }
}

TEST(PlotJobTest, ArcRunsCounterClockwiseOverItsWholeDegrees) {
    struct Case {
        double a0;
        double a1;
        int first;  // the whole degrees drawn through
        int last;
    };
    // When the end angle is below the start, a full turn is added to it: 10 becomes 370, and 350
    // to 370 gives 21 points. Equal angles get no such turn.
    const Case cases[] = {
        {350, 10, 350, 370},   // through 0: 21 points
        {10.5, 20.5, 10, 20},  // both ends round to the even degree
        {30, 30, 30, 30},      // equal angles: one point (where the pen came down), not a turn
        {0, 360, 0, 360},
    };
    for (const Case& c : cases) {
        JobFixture job;
        job.machine.form.CheckBox16.set_checked(true);
        job.use_dxf(job.write_file("arc.dxf", dxf({arc(20, 20, 10, c.a0, c.a1)})));
        risunok(job.machine);

        const std::string label = std::to_string(c.a0) + " -> " + std::to_string(c.a1);
        // A single point lies where the approach ended, so nothing is travelled at Z 0 and only
        // the raised height is listed.
        EXPECT_EQ(job.heights_of_xy_travel(), (c.first == c.last ? Heights{1} : Heights{1, 0}))
            << label;
        // Three approach moves come first, then one per whole degree with both ends counted: 3 +
        // 21 = 24 for 350 to 10.
        ASSERT_EQ(job.releases.size(), 3u + static_cast<std::size_t>(c.last - c.first + 1))
            << label;
        // The approach goes to the exact start angle, not to its whole degree.
        const ToolPoint lowered = job.releases[2];
        // For 10.5 degrees the pen comes down at 10.5, and the first chord then goes back to 10.
        EXPECT_DOUBLE_EQ(lowered.x, on_step(chord(20, 10, c.a0, std::cos))) << label;
        EXPECT_DOUBLE_EQ(lowered.y, on_step(chord(20, 10, c.a0, std::sin))) << label;
        EXPECT_DOUBLE_EQ(job.tool().x, on_step(chord(20, 10, c.last, std::cos))) << label;
        EXPECT_DOUBLE_EQ(job.tool().y, on_step(chord(20, 10, c.last, std::sin))) << label;
    }
}

TEST(PlotJobTest, ArcThroughZeroDegreesPassesTheRightmostPoint) {
    JobFixture job;
    job.use_dxf(job.write_file("arc.dxf", dxf({arc(20, 20, 10, 350, 10)})));
    risunok(job.machine);
    double rightmost = 0;
    for (const ToolPoint& p : job.path) {
        if (p.z == 0) {
            rightmost = std::max(rightmost, p.x);
        }
    }
    // Both ends of the arc lie near X 29.85, so 30 is reached only by passing through 0 degrees.
    EXPECT_DOUBLE_EQ(rightmost, 30);
}

TEST(PlotJobTest, EveryNumberIsRoundedToTheDigitsOfMaskEdit1) {
    struct Case {
        const char* digits;
        double x;
        double y;
    };
    // The same pair is read three ways: 10.449 gives 10, 10.4 or 10.45, and 3.555 gives 4, 3.6 or
    // 3.56.
    const Case cases[] = {{"0", 10, 4}, {"1", 10.4, 3.6}, {"2", 10.45, 3.56}};
    for (const Case& c : cases) {
        JobFixture job;
        job.machine.form.MaskEdit1.set_text(c.digits);
        job.use_dxf(job.write_file("line.dxf", dxf({line(0, 0, 10.449, 3.555)})));
        risunok(job.machine);
        EXPECT_DOUBLE_EQ(job.tool().x, c.x) << c.digits;
        EXPECT_DOUBLE_EQ(job.tool().y, c.y) << c.digits;
    }
}

// Exact binary ties go to the even hundredth: the machine stops at 0.38 and 12.88, not a step
// short.
TEST(PlotJobTest, ExactTiesAreRoundedToEvenBeforeTheMachineMoves) {
    JobFixture job;
    // Both values are exact in binary, so they are true ties: 37.5 hundredths go to 38 and 1287.5
    // to 1288.
    job.use_dxf(job.write_file("ties.dxf", dxf({line(0, 0, 0.375, 12.875)})));
    risunok(job.machine);
    EXPECT_DOUBLE_EQ(job.tool().x, 0.38);
    EXPECT_DOUBLE_EQ(job.tool().y, 12.88);
}

TEST(PlotJobTest, ADigitCountBeyondTheMaskFailsTheConversionBeforeAnyMotion) {
    // The texts cover a count just too long, negative ones, a huge one and the lowest 32-bit int,
    // which cannot be negated in that type.
    for (const char* digits : {"10", "-1", "5000", "-2147483648", ""}) {
        JobFixture job;
        job.machine.form.MaskEdit1.set_text(digits);
        job.use_dxf(job.write_file("line.dxf", dxf({line(0, 0, 10, 0)})));
        EXPECT_THROW(risunok(job.machine), ConversionError) << digits;
        EXPECT_TRUE(job.path.empty()) << digits;
    }
}

TEST(PlotJobTest, MaskEdit1ZeroRoundsCentreRadiusAndAngles) {
    JobFixture job;
    job.machine.form.MaskEdit1.set_text("0");
    job.use_dxf(
        job.write_file("round.dxf", dxf({circle(20.4, 0.4, 2.6), arc(40.4, 0, 4.6, 0.4, 89.6)})));
    risunok(job.machine);
    bool on_arc = false;
    for (const ToolPoint& p : job.path) {
        if (p.z != 0) {
            continue;
        }
        // The circle stays below X 23 and the arc starts at 45, so the first drawn point beyond 30
        // belongs to the arc. Raised points are skipped above, so the carry between the two cannot
        // switch this early.
        on_arc = on_arc || p.x > 30;
        const double d = on_arc ? std::hypot(p.x - 40, p.y) : std::hypot(p.x - 20, p.y);
        EXPECT_NEAR(d, on_arc ? 5 : 3, 0.015);
    }
    // The arc ends at its end angle rounded to 90 degrees.
    EXPECT_DOUBLE_EQ(job.tool().x, on_step(chord(40, 5, 90, std::cos)));
    EXPECT_DOUBLE_EQ(job.tool().y, 5);
}

TEST(PlotJobTest, StopAnsweredNoEndsTheJobWithTruePositions) {
    JobFixture job;
    job.use_dxf(job.write_file("two.dxf", dxf({line(0, 0, 100, 0), line(100, 0, 100, 100)})));
    job.stop_answered_no_after(2'000'000'000);
    risunok(job.machine);

    EXPECT_TRUE(job.machine.state.stop_flag);
    // The answer came inside a step's pacing wait; that step is the last one.
    EXPECT_LE(job.path.size(), job.path_at_stop + 1) << "no motion after the answer";
    const ToolPoint t = job.tool();
    EXPECT_GT(t.x, 0);
    EXPECT_LT(t.x, 100);
    EXPECT_EQ(t.y, 0) << "the second line is never started";
    // The job's own position must count the steps really made, not the end of the interrupted line
    // at X 100, or later moves would start from a wrong place.
    EXPECT_NEAR(job.machine.state.pos_x, t.x, 1e-9);
    EXPECT_NEAR(job.machine.state.pos_y, t.y, 1e-9);
}

TEST(PlotJobTest, MissingFileIsReportedAndNothingMoves) {
    JobFixture job;
    job.use_dxf(job.missing_file());
    risunok(job.machine);
    EXPECT_EQ(job.host.transcript(),
              (std::vector<std::string>{"message: такого файла не существует\n" +
                                        job.missing_file().string()}));
    // The job returns without throwing and puts the focus on the file name field.
    EXPECT_EQ(job.machine.form.focused, "name_files");
    EXPECT_TRUE(job.data_writes().empty());
}

TEST(PlotJobTest, ValueThatIsNoNumberEndsTheJobAfterTheEntitiesBefore) {
    JobFixture job;
    std::string bad = line(0, 0, 5, 5);
    // Only the first match is replaced, a coordinate of the line's end; with two commas it is no
    // number.
    bad.replace(bad.find("5.000000"), 8, "5,5,5");
    job.use_dxf(job.write_file("bad.dxf", dxf({line(0, 0, 10, 0), bad, line(10, 0, 10, 10)})));
    EXPECT_THROW(risunok(job.machine), ConversionError);
    // The bad line starts at (0, 0), so a tool still at (10, 0) shows that it was not even
    // approached. The good line after it is not drawn either.
    EXPECT_DOUBLE_EQ(job.tool().x, 10);
    EXPECT_DOUBLE_EQ(job.tool().y, 0);
}

TEST(PlotJobTest, LongCodeSpellingsAreRead) {
    JobFixture job;
    // Codes 20 and 21 have two leading blanks here, 10 and 11 only one. The final Y of 3 can come
    // only from the longer spelling of 21.
    const std::string mixed = "  0\nLINE\n  8\n0\n 10\n0\n  20\n0\n 11\n7\n  21\n3\n";
    job.use_dxf(job.write_file("mixed.dxf", dxf({mixed})));
    risunok(job.machine);
    EXPECT_DOUBLE_EQ(job.tool().x, 7);
    EXPECT_DOUBLE_EQ(job.tool().y, 3);
}

}  // namespace
}  // namespace mirtak
