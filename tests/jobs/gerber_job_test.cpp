/*
 * Runs short Gerber and drill texts through risunok_gbr on the simulated machine and checks the
 * motion that comes out. GerberFixture writes the text to a file, names it in Edit15 and switches
 * the interpreter into the right mode around the job. The tests then read the recorded path, the
 * motor releases, the marks and the interpreter's last point. Coordinates in the Gerber texts are
 * hundredths of a millimetre, so X1000 is 10 mm.
 */
#include "jobs/gerber_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "core/moves.h"
#include "job_fixture.h"
#include "job_readers/gerber_interpreter.h"

namespace mirtak {
namespace {

using Heights = std::vector<double>;

// The job machine with the interpreter the buttons would hand to the job: D10 a 0.3 mm and D11 a
// 1.6 mm circle, every move counted (CheckBox16).
struct GerberFixture : JobFixture {
    GerberFixture() {
        // The box is read at each call, so a test may still change CheckBox17 after the fixture is
        // built. The lambda holds this, so the fixture has to stay where it was constructed.
        gbr.drill_thousandths = [this] { return machine.form.CheckBox17.checked(); };
        gbr.aperture_table[10][1] = ApertureEntry::kCircle;
        gbr.aperture_table[10][2] = 0.3;
        gbr.aperture_table[11][1] = ApertureEntry::kCircle;
        gbr.aperture_table[11][2] = 1.6;
        gbr.aperture_table[12][1] = ApertureEntry::kRectangle;
        gbr.aperture_table[12][2] = 1.5;
        // The record in releases depends on this box: z_levels() and the indexed releases below
        // count on a motor release with each move.
        machine.form.CheckBox16.set_checked(true);
    }

    void run(const std::string& text, bool drill = false) {
        machine.form.Edit15.set_text(write_file(drill ? "job.drl" : "job.gbr", text).string());
        drill ? enter_drill_run(gbr) : enter_gerber_run(gbr);
        // The callback notes where the tool stands when the job asks for a mark.
        risunok_gbr(machine, gbr, [this] { marks.push_back(tool()); });
        leave_run_mode(gbr);
    }

    // Starts from (x, y) with the tool at `z`, nothing of the way there kept.
    void start_at(double x, double y, double z) {
        move_to_xy(machine, x, y, 10);
        down_up(machine, z, 10);
        // Has to follow both moves, because it takes the tool's present place as the start of the
        // new record.
        forget_path();
        sim.clear_accesses();
    }

    // Shared by the test and the job: a test can preset gbr_aperture before run() and read gbr_x
    // and gbr_y after it.
    GerberInterpreter gbr;
    std::vector<ToolPoint> marks;
};

TEST(GerberJobTest, FlashIsARingOfTheApertureRadiusLessTheMarkerDiameter) {
    struct Case {
        const char* d_mark;
        double r;  // 0.8 - marker diameter
    };
    // The marker text counts tenths of a millimetre: "05" is 0.5 and leaves 0.8 - 0.5 = 0.3. "12"
    // gives -0.4, so the ring starts left of the centre, at X 9.6.
    const Case cases[] = {{"05", 0.3}, {"08", 0}, {"12", -0.4}};
    for (const Case& c : cases) {
        GerberFixture job;
        job.machine.form.d_mark.set_text(c.d_mark);
        job.run("%ADD11C,1.60*%\nG54D11*\nX1000Y1000D03*\n");

        // Rise, rapid to (X + r, Y), descend, ring at Z 0; the tool stays down.
        ASSERT_GE(job.releases.size(), 3u) << c.d_mark;
        // down_up releases the motors before its Z move and a rapid after it, so the third release
        // is that of the descent: already over the start of the ring, still at height 1.
        const ToolPoint lowered = job.releases[2];
        EXPECT_DOUBLE_EQ(lowered.x, on_step(10 + c.r)) << c.d_mark;
        EXPECT_DOUBLE_EQ(lowered.y, 10) << c.d_mark;
        EXPECT_EQ(lowered.z, 1) << c.d_mark;
        // A ring of radius 0 has no XY travel, which leaves just the approach at height 1.
        EXPECT_EQ(job.heights_of_xy_travel(), (c.r == 0 ? Heights{1} : Heights{1, 0})) << c.d_mark;
        for (const ToolPoint& p : job.path) {
            if (p.z == 0) {
                EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), std::fabs(c.r), 0.015) << c.d_mark;
            }
        }
        EXPECT_EQ(job.tool().z, 0) << c.d_mark;
    }
}

TEST(GerberJobTest, FlashOfARectangleDoesNothing) {
    GerberFixture job;
    job.run("G54D12*\nX1000Y1000D03*\n");
    // Not even the approach to (10, 10) is made.
    EXPECT_TRUE(job.path.empty());
}

TEST(GerberJobTest, MarkerDiameterThatIsNotTwoDigitsFailsAtTheFirstFlash) {
    GerberFixture job;
    // The text is not converted until a flash needs it, so the stroke with D10 comes first and
    // moves the tool to X 10.
    job.machine.form.d_mark.set_text("5 ");
    EXPECT_THROW(job.run("G54D10*\nX1000Y0D01*\nG54D11*\nX1000Y1000D03*\n"), ConversionError);
    EXPECT_DOUBLE_EQ(job.tool().x, 10) << "the stroke before was drawn";
    EXPECT_DOUBLE_EQ(job.tool().y, 0);
}

TEST(GerberJobTest, FullCircleStartsAtItsRightmostPointWithTheToolLoweredWhereItStood) {
    GerberFixture job;
    job.start_at(3, 4, 1);
    // The centre lies at X - I = 10 - 2 = 8 and Y 5 with radius 2, so the rightmost point is (10,
    // 5).
    job.run("G03X1000Y500I200D01*\n");

    EXPECT_EQ(job.releases.front().x, 3);
    EXPECT_EQ(job.releases.front().z, 1);
    EXPECT_EQ(job.heights_of_xy_travel(), Heights{0}) << "drawn down from (3, 4) to (10, 5)";
    bool round = false;
    for (const ToolPoint& p : job.path) {
        // Points before the first arrival at (10, 5) belong to the line drawn from (3, 4) and are
        // not held to the radius.
        round = round || (p.x == 10 && p.y == 5);
        if (round) {
            EXPECT_NEAR(std::hypot(p.x - 8, p.y - 5), 2, 0.015);
        }
    }
    EXPECT_TRUE(round);
    // 3.1415926 for pi: the last point is a hair short of the start.
    EXPECT_NE(job.gbr.gbr_y, 5);
    // Two turns of the shortened pi miss the full angle by about 1.07e-7, which at radius 2 is
    // some 2e-7 mm, far below one step of 0.01 mm.
    EXPECT_NEAR(job.gbr.gbr_y, 5, 1e-6);
    EXPECT_DOUBLE_EQ(job.tool().x, 10);
    EXPECT_DOUBLE_EQ(job.tool().y, 5);
}

TEST(GerberJobTest, MoveAfterACircleGoesToItsLastPointRaised) {
    GerberFixture job;
    job.run("G03X1000Y500I200D01*\nD02*\n");
    // Repeats the job's arithmetic in long double, since the next check asks for exact equality.
    const double last_y = 5 + 2 * std::sin(static_cast<double>(360 * 3.1415926L * 2 / 360));
    EXPECT_EQ(job.gbr.gbr_y, last_y);
    EXPECT_EQ(job.tool().z, 1);
    EXPECT_DOUBLE_EQ(job.tool().x, 10);
}

TEST(GerberJobTest, StrokesDrawOnlyAfterG54) {
    struct Case {
        const char* name;
        const char* text;
        ToolPoint end;
    };
    // End height 0 means the stroke was drawn. In the G01 case the D01 is passed over, and the
    // tool stays raised where D02 left it.
    const Case cases[] = {
        {"stroke", "G54D10*\nX1000Y0D02*\nX2000Y0D01*\n", {20, 0, 0}},
        {"G01 disables it", "G54D10*\nG01*\nX1000Y0D02*\nX2000Y0D01*\n", {10, 0, 1}},
        {"G54D10 again", "G54D10*\nG01*\nX1000Y0D02*\nG54D10*\nX2000Y0D01*\n", {20, 0, 0}},
    };
    for (const Case& c : cases) {
        GerberFixture job;
        job.run(c.text);
        EXPECT_DOUBLE_EQ(job.tool().x, c.end.x) << c.name;
        EXPECT_DOUBLE_EQ(job.tool().y, c.end.y) << c.name;
        EXPECT_DOUBLE_EQ(job.tool().z, c.end.z) << c.name;
    }
}

TEST(GerberJobTest, ApertureChangeStopsOnlyWhenTheApertureChanges) {
    GerberFixture job;
    job.machine.form.CheckBox15.set_checked(true);
    // With 10 already selected the first G54D10 changes nothing, G54D11 brings the one message,
    // and its repeat brings none.
    job.gbr.gbr_aperture = 10;
    job.start_at(2, 2, 0);
    job.run("G54D10*\nG54D11*\nG54D11*\n");
    EXPECT_EQ(job.host.transcript(), (std::vector<std::string>{"message: Смена апертуры"}));
    EXPECT_EQ(job.gbr.gbr_aperture, 11);
    EXPECT_TRUE(job.path.empty()) << "the tool is not moved for the change";
}

TEST(GerberJobTest, StopDuringACircleEndsTheJobWithoutFurtherMotion) {
    GerberFixture job;
    // Set up before the run because the time counts from now: STOP comes 5 simulated seconds in.
    // One more path point is allowed after the answer.
    job.stop_answered_no_after(5'000'000'000);
    job.run("G03X3000Y3000I1000D01*\nX5000Y5000D02*\n");
    EXPECT_GT(job.path_at_stop, 0u);
    EXPECT_LE(job.path.size(), job.path_at_stop + 1);
    EXPECT_LT(job.tool().x, 30) << "stopped on the circle, the next line never read";
    // The second line would have set gbr_x to 50.
    EXPECT_NE(job.gbr.gbr_x, 50);
}

TEST(GerberJobTest, DrillHolesAreDrilledInFullEvenAtTheSamePlace) {
    struct Case {
        const char* depth;
        std::vector<double> levels;
    };
    // For depth 1 each hole goes from 1 to the surface at 0, on to -1 and back up to 1. For depth
    // 0 the surface is also the bottom, so the two merge into one level.
    const Case cases[] = {
        {"1", {1, 0, -1, 1, 0, -1, 1}}, {"0", {1, 0, 1, 0, 1}},  // a depth of 0 touches the surface
    };
    for (const Case& c : cases) {
        GerberFixture job;
        job.start_at(0, 0, 1);
        job.machine.state.drill_depth = std::stod(c.depth);
        job.run("M48\nMETRIC\nT1C0.8\n%\nT1\nX001000Y001000\nX001000Y001000\nM30\n", true);
        EXPECT_EQ(job.z_levels(), c.levels) << c.depth;
        // Travel between holes happens at height 1, never with the drill lowered.
        EXPECT_EQ(job.heights_of_xy_travel(), Heights{1}) << c.depth;
        ASSERT_EQ(job.marks.size(), 2u) << c.depth;
        for (const ToolPoint& mark : job.marks) {
            EXPECT_DOUBLE_EQ(mark.x, 10) << "marked at the bottom of the hole";
            EXPECT_DOUBLE_EQ(mark.z, -std::stod(c.depth));
        }
    }
}

TEST(GerberJobTest, DrillCoordinatesInHundredthsOrThousandths) {
    for (const bool thousandths : {false, true}) {
        GerberFixture job;
        job.machine.form.CheckBox17.set_checked(thousandths);
        job.run("X012345Y067890\n", true);
        // 012345 is 123.45 mm in hundredths; in thousandths it is 12.345 mm, which lands on the
        // 0.01 mm step 12.35.
        EXPECT_DOUBLE_EQ(job.tool().x, thousandths ? 12.35 : 123.45);
        EXPECT_DOUBLE_EQ(job.tool().y, thousandths ? 67.89 : 678.9);
    }
}

TEST(GerberJobTest, MissingFileIsReportedOnEdit15) {
    GerberFixture job;
    // Sets the job up by hand, since run() would write a file and put its name in Edit15.
    job.machine.form.Edit15.set_text(job.missing_file().string());
    enter_gerber_run(job.gbr);
    risunok_gbr(job.machine, job.gbr, {});
    EXPECT_EQ(job.host.transcript(),
              (std::vector<std::string>{"message: такого файла не существует\n" +
                                        job.missing_file().string()}));
    EXPECT_EQ(job.machine.form.focused, "Edit15");
    EXPECT_TRUE(job.forms.Form2.visible);
    EXPECT_TRUE(job.data_writes().empty());
}

}  // namespace
}  // namespace mirtak
