/*
 * Runs risunok_3d on small DXF files and checks where the tool went. Each test sets up its own
 * JobFixture, writes a drawing, hands it over through use_dxf, runs the job and then reads the
 * recorded path, data writes or messages.
 */
#include "jobs/plot_3d_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "job_fixture.h"

namespace mirtak {
namespace {

TEST(Plot3dJobTest, LinesAreStraightXyzMovesWithoutLift) {
    JobFixture job;
    job.use_dxf(
        job.write_file("relief.dxf", dxf({line3(0, 0, 0, 10, 0, -2), line3(10, 0, -2, 10, 10, -2),
                                          line3(20, 10, -1, 20, 20, -1)})));
    risunok_3d(job.machine);

    // Starting from 0, this can only grow if the path rises above Z 0, which a lift between lines
    // would do.
    double highest = 0;
    for (const ToolPoint& p : job.path) {
        highest = std::max(highest, p.z);
        if (p.y == 0) {
            // The first line lowers Z by 2 mm while X advances 10 mm: one straight move.
            EXPECT_NEAR(p.z, -p.x / 5, 0.015) << p.x;
        }
    }
    EXPECT_EQ(highest, 0) << "never raised to the travel height";
    // From the end of the second line straight to the start of the third, at the file's Z.
    const auto to_third = std::find_if(job.path.begin(), job.path.end(),
                                       [](const ToolPoint& p) { return p.y == 10 && p.x >= 15; });
    // X 15 is halfway from (10, 10, -2) to (20, 10, -1), so Z must be halfway too, at -1.5.
    ASSERT_NE(to_third, job.path.end());
    EXPECT_NEAR(to_third->z, -1.5, 0.015);
    EXPECT_DOUBLE_EQ(job.tool().x, 20);
    EXPECT_DOUBLE_EQ(job.tool().y, 20);
    EXPECT_DOUBLE_EQ(job.tool().z, -1);
}

TEST(Plot3dJobTest, ZIsRoundedToTheDigitsOfMaskEdit1) {
    JobFixture job;
    // One digit turns -0.26 into -0.3 and -0.24 into -0.2.
    job.machine.form.MaskEdit1.set_text("1");
    job.use_dxf(job.write_file("z.dxf", dxf({line3(0, 0, -0.26, 1, 0, -0.24)})));
    job.machine.form.CheckBox16.set_checked(true);
    risunok_3d(job.machine);
    // Each move releases the motors at its end.
    EXPECT_EQ(job.z_levels(), (std::vector<double>{-0.3, -0.2}));
}

TEST(Plot3dJobTest, CirclesArcsAndPointsMoveNothing) {
    JobFixture job;
    job.use_dxf(
        job.write_file("flat.dxf", dxf({circle(10, 10, 5), arc(0, 0, 3, 0, 90), point(4, 4)})));
    risunok_3d(job.machine);
    EXPECT_TRUE(job.data_writes().empty());
}

TEST(Plot3dJobTest, MissingFileAndBadValue) {
    JobFixture job;
    job.use_dxf(job.missing_file());
    risunok_3d(job.machine);
    EXPECT_EQ(job.host.transcript(),
              (std::vector<std::string>{"message: такого файла не существует\n" +
                                        job.missing_file().string()}));
    EXPECT_TRUE(job.data_writes().empty());

    std::string bad = line3(5, 0, 0, 5, 5, 0);
    // rfind picks the last number in the entity's text; were it not written with six decimals,
    // replace would throw out_of_range.
    bad.replace(bad.rfind("0.000000"), 8, "deep");
    job.use_dxf(job.write_file("bad.dxf", dxf({line3(0, 0, 0, 5, 0, 0), bad})));
    EXPECT_THROW(risunok_3d(job.machine), ConversionError);
    // The good line is already drawn when the error comes. Y still 0 shows that the bad line was
    // not begun.
    EXPECT_DOUBLE_EQ(job.tool().x, 5);
    EXPECT_DOUBLE_EQ(job.tool().y, 0);
}

}  // namespace
}  // namespace mirtak
