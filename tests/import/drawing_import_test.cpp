#include <gtest/gtest.h>

#include <string>

#include "import/import_error.h"
#include "import/importer.h"
#include "import_fixture.h"
#include "modern_drawings_fixture.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

TEST_F(ModernDrawings, PolylinesSplinesEllipsesAndNestedBlocksPlotWhereTheLibraryPutsThem) {
    const ImportResult r = import("modern");
    ImportJobFixture job;
    job.run_plot(r.files[0].written);
    // Paper space and the block never inserted lie far off the model: drawn, they would fail.
    job.expect_drawn(geometry("modern"), kPlotTolerance);
}

TEST_F(ModernDrawings, WhatCannotBeCarriedIsSaid) {
    const ImportResult r = import("modern");
    ASSERT_EQ(r.files[0].dropped.kinds().size(), 1u);
    EXPECT_EQ(r.files[0].dropped.kinds()[0].first, "TEXT");
    EXPECT_EQ(r.files[0].dropped.kinds()[0].second, 1u);
}

// Every kind left out is named: those the DXF library parses and those it passes over alike,
// inside a block as often as the block is placed, and nothing of the paper space.
TEST_F(ModernDrawings, EveryKindLeftOutIsNamedWithItsCount) {
    const ImportResult r = import("left_out");
    const std::vector<std::pair<std::string, std::size_t>> left_out{
        {"MULTILEADER", 1},        {"WIPEOUT", 1}, {"3DSOLID", 2}, {"POLYLINE (сеть)", 1},
        {"LINE нулевой длины", 1},
    };
    EXPECT_EQ(r.files[0].dropped.kinds(), left_out);
    // The mesh's vertices are not joined up: the one line is all that is drawn.
    const std::vector<WrittenLine> lines{{{0, 0, 0}, {10, 0, 0}}};
    EXPECT_EQ(written_lines(r.files[0].written), lines);
}

// A line or a polyline segment of no length would plot as a dot; one that only goes down is a
// plunge of the 3D job and stays.
TEST_F(ModernDrawings, LinesOfNoLengthAreNotWritten) {
    const ImportResult r = import("zero_length");
    const std::vector<WrittenLine> lines{
        {{1, 1, 0}, {1, 1, 5}},   {{0, 0, 0}, {5, 0, 0}},   {{5, 0, 0}, {5, 5, 0}},
        {{10, 0, 0}, {15, 0, 0}}, {{15, 0, 0}, {15, 5, 0}}, {{15, 5, 0}, {10, 0, 0}},
    };
    EXPECT_EQ(written_lines(r.files[0].written), lines);
    const std::vector<std::pair<std::string, std::size_t>> left_out{{"LINE нулевой длины", 1}};
    EXPECT_EQ(r.files[0].dropped.kinds(), left_out);
}

TEST_F(ModernDrawings, PointsAreDrilledByTheDrillingJob) {
    const ImportResult r = import("modern");
    ImportJobFixture job;
    job.use_dxf(r.files[0].written);
    job.machine.form.CheckBox16.set_checked(true);
    go_drill(job.machine);
    const std::vector<Point> expected = points("modern");
    ASSERT_EQ(expected.size(), 1u);
    bool drilled = false;
    for (const ToolPoint& p : job.path) {
        drilled = drilled || (std::fabs(p.x - expected[0].x) < 0.011 &&
                              std::fabs(p.y - expected[0].y) < 0.011 && p.z == -1);
    }
    EXPECT_TRUE(drilled);
}

TEST_F(ModernDrawings, AnInchDrawingIsPlottedInMillimetres) {
    const ImportResult r = import("inch");
    ImportJobFixture job;
    job.run_plot(r.files[0].written);
    job.expect_drawn(geometry("inch"), kPlotTolerance);
    // The heights the 3D job follows are in millimetres too.
    const std::vector<WrittenLine> lines = written_lines(r.files[0].written);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from[2], 12.7);
    EXPECT_EQ(lines[0].to[2], 6.35);
}

TEST(JobDialectDrawings, TheExampleDrawingsComeBackAsTheSameJobs) {
    for (const char* name : {"drawing.dxf", "holes.dxf"}) {
        TempFolder folder;
        const fs::path example = fs::path(MIRTAK_EXAMPLES) / name;
        const ImportResult r = import_files({example}, folder.path(), {});
        const bool holes = std::string(name) == "holes.dxf";
        const auto run = [holes](ImportJobFixture& job, const fs::path& file) {
            job.use_dxf(file);
            holes ? go_drill(job.machine) : risunok(job.machine);
        };
        ImportJobFixture original;
        run(original, example);
        ImportJobFixture imported;
        run(imported, r.files[0].written);
        ASSERT_FALSE(original.path.empty()) << name;
        ASSERT_EQ(original.path.size(), imported.path.size()) << name;
        for (std::size_t k = 0; k < original.path.size(); ++k) {
            EXPECT_EQ(original.path[k].x, imported.path[k].x) << name << " " << k;
            EXPECT_EQ(original.path[k].y, imported.path[k].y) << name << " " << k;
            EXPECT_EQ(original.path[k].z, imported.path[k].z) << name << " " << k;
        }
    }
}

// A number left blank is refused, naming its group's line: the DXF library would hand on whatever
// its memory held instead, even for an entity outside any section.
TEST(BlankDxfNumbers, AreRefusedAndNothingIsWritten) {
    const struct {
        const char* entity;
        const char* said;
    } cases[] = {
        {"0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n20\n20\n0\n42\n\n10\n0\n20\n0\n",
         "строка 17: код 42 без числа"},
        {"0\nLINE\n8\n0\n10\n1\n20\n1\n11\n   \r\n21\n2\n", "строка 13: код 11 без числа"},
        {"0\nENDSEC\n0\nPOINT\n8\n0\n10\n5\n20\n \n", "строка 13: код 20 без числа"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const fs::path file = folder.write("blank.dxf", std::string("0\nSECTION\n2\nENTITIES\n") +
                                                            c.entity + "0\nENDSEC\n0\nEOF\n");
        try {
            import_files({file}, folder.path() / "out", {});
            ADD_FAILURE() << c.said << ": no error";
        } catch (const ImportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(folder.path() / "out" / "blank.dxf")) << c.said;
    }
}

// A line longer than the DXF library's line buffer would hold it for ever; it is named instead, and
// nothing is written. A line that fills the buffer exactly is read.
TEST(LongDxfLines, ALineBeyondTheLibrarysBufferIsNamedAndNothingIsWritten) {
    const auto drawing = [](std::size_t layer_name) {
        return "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n" + std::string(layer_name, 'x') +
               "\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n  0\nENDSEC\n  0\nEOF\n";
    };
    TempFolder folder;
    const fs::path fits = folder.write("fits.dxf", drawing(1023));
    const ImportResult r = import_files({fits}, folder.path() / "out", {});
    EXPECT_TRUE(fs::exists(r.files.at(0).written));

    const fs::path long_line = folder.write("long.dxf", drawing(1024));
    try {
        import_files({long_line}, folder.path() / "long", {});
        ADD_FAILURE() << "no error";
    } catch (const ImportError& e) {
        EXPECT_NE(std::string(e.what()).find("строка 8 длиннее 1023 байт"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(folder.path() / "long" / "long.dxf"));
}

}  // namespace
}  // namespace mirtak
