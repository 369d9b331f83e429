/*
 * Runs go_drill on small DXF files of POINT entities and checks where the simulated drill went.
 * The fixture raises the drill and clears the record, a test writes its file and sets the form,
 * and the job then leaves its trace in the path and the motor releases. The Z levels are read from
 * those releases, which is why CheckBox16 has to be checked before the job runs.
 */
#include "jobs/drill_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform_error.h"
#include "core/moves.h"
#include "job_fixture.h"

namespace mirtak {
namespace {

using Levels = std::vector<double>;

// A drill raised to the travel height (as the drill button leaves it) with every move counted.
struct DrillFixture : JobFixture {
    // The record is cleared after the raise, so the first level a test sees is start_z and not the
    // 0 below it.
    explicit DrillFixture(double start_z = 1) {
        machine.form.CheckBox16.set_checked(true);
        down_up(machine, start_z, 10);
        forget_path();
    }
};

TEST(DrillJobTest, HoleLevelsForTheEdgeCases) {
    struct Case {
        const char* name;
        std::vector<std::string> points;
        const char* depth;
        const char* travel;
        Levels levels;
    };
    const Case cases[] = {
        // At the origin: no raise, fast to 0.2, feed to the depth; raised at the end.
        {"first point at 0,0", {point(0, 0)}, "1", "1", {1, 0.2, -1, 1}},
        // The same place exactly: only up to 0.2 between the holes.
        {"repeated origin", {point(0, 0), point(0, 0)}, "1", "1", {1, 0.2, -1, 0.2, -1, 1}},
        {"depth 0", {point(0, 0)}, "0", "1", {1, 0.2, 0, 1}},
        // Below the approach height: the "descent" to 0.2 goes up.
        {"low travel height", {point(0, 0)}, "1", "0.1", {0.1, 0.2, -1, 0.1}},
        {"no points", {line(0, 0, 5, 5)}, "1", "1", {1}},
    };
    for (const Case& c : cases) {
        // The drill starts at the row's own travel height, so the job needs no raise before the
        // first hole. In the first row the releases come at 1, 0.2 and -1, each before a Z move,
        // and the final height adds the last 1.
        DrillFixture job(std::stod(c.travel));
        job.machine.form.e_glubs.set_text(c.depth);
        job.machine.form.e_pero.set_text(c.travel);
        std::string text = "  0\nSECTION\n  2\nENTITIES\n";
        for (const std::string& p : c.points) {
            text += p;
        }
        job.use_dxf(job.write_file("holes.dxf", text + "  0\nENDSEC\n  0\nEOF\n"));
        go_drill(job.machine);
        EXPECT_EQ(job.z_levels(), c.levels) << c.name;
        // The points all lie at the origin, where the drill already stands, so no XY move may
        // appear.
        EXPECT_EQ(job.heights_of_xy_travel(), Levels{}) << c.name;
    }
}

TEST(DrillJobTest, TheSpotWhereTheDrillStandsBecomesTheOrigin) {
    DrillFixture job;
    move_to_xy(job.machine, 5, 5, 10);
    job.use_dxf(job.write_file("holes.dxf", dxf({point(10, 0), point(10, 20)})));
    go_drill(job.machine);

    // Each hole: raised, rapid at the travel height, down; then back to the new origin.
    EXPECT_EQ(job.heights_of_xy_travel(), Levels{1});
    EXPECT_EQ(job.z_levels(), (Levels{1, 0.2, -1, 1, 0.2, -1, 1}));
    EXPECT_DOUBLE_EQ(job.tool().x, 5);
    EXPECT_DOUBLE_EQ(job.tool().y, 5);
    bool reached_second = false;
    // The second point (10, 20) counts from (5, 5), so its bottom is at (15, 25, -1). The final
    // position cannot show this, as the drill has returned by then.
    for (const ToolPoint& p : job.path) {
        reached_second = reached_second || (p.x == 15 && p.y == 25 && p.z == -1);
    }
    EXPECT_TRUE(reached_second);
}

TEST(DrillJobTest, WithoutReturnTheDrillStaysRaisedOverTheLastHole) {
    DrillFixture job;
    job.machine.form.CB_vozvrat.set_checked(false);
    job.use_dxf(job.write_file("holes.dxf", dxf({point(3, 4)})));
    go_drill(job.machine);
    EXPECT_DOUBLE_EQ(job.tool().x, 3);
    EXPECT_DOUBLE_EQ(job.tool().y, 4);
    EXPECT_DOUBLE_EQ(job.tool().z, 1);
}

TEST(DrillJobTest, LongCodeSpellingsAreNotReadSoThePointFailsItsConversion) {
    DrillFixture job;
    // These codes have two spaces before the two digits, where point() writes one. The throw comes
    // before any motion, so the path stays empty.
    const std::string long_point = "  0\nPOINT\n  8\n0\n  10\n3\n  20\n4\n";
    job.use_dxf(job.write_file("long.dxf", dxf({long_point})));
    EXPECT_THROW(go_drill(job.machine), ConversionError);
    EXPECT_TRUE(job.path.empty());
}

TEST(DrillJobTest, MissingFileStillZeroesThePosition) {
    DrillFixture job;
    move_to_xy(job.machine, 5, 5, 10);
    // Drops the move to (5, 5) from the record, so that an empty path below means the job itself
    // moved nothing.
    job.forget_path();
    job.use_dxf(job.missing_file());
    go_drill(job.machine);
    EXPECT_EQ(job.host.transcript(),
              (std::vector<std::string>{"message: такого файла не существует\n" +
                                        job.missing_file().string()}));
    EXPECT_EQ(job.machine.form.focused, "name_files");
    // Only the stored position is reset; the drill still stands at (5, 5).
    EXPECT_EQ(job.machine.state.pos_x, 0);
    EXPECT_EQ(job.machine.state.pos_y, 0);
    EXPECT_TRUE(job.path.empty());
}

}  // namespace
}  // namespace mirtak
