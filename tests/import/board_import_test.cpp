#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "import/import_command_line.h"
#include "import/import_error.h"
#include "import/importer.h"
#include "import_fixture.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

constexpr double kPi = std::numbers::pi;

// A top copper layer as a current board program writes it: X2 attributes, 4.6 format, bare D
// selections, a macro with expressions, R and O pads, arcs with I and J, a region, a clear
// object, on the program's page (X 140–160, Y −106 to −94).
const char* const kCopper =
    "G04 #@! TF.GenerationSoftware,Some board program*\n"
    "%TF.FileFunction,Copper,L1,Top*%\n"
    "%FSLAX46Y46*%\n"
    "%MOMM*%\n"
    "%LPD*%\n"
    "%AMPAD*\n"
    "0 a turned bar with a dot beside it*\n"
    "21,1,$1,$2,0,0,45*\n"
    "$4=$1/2+0.1*\n"
    "1,1,$3,$4,0*%\n"
    "%TA.AperFunction,Conductor*%\n"
    "%ADD10C,0.250000*%\n"
    "%ADD11R,1.500000X1.000000*%\n"
    "%ADD12O,1.000000X2.000000*%\n"
    "%ADD13C,1.600000*%\n"
    "%ADD14PAD,2.0X1.0X0.4*%\n"
    "%TD*%\n"
    "D10*\n"
    "G01*\n"
    "X140000000Y-100000000D02*\n"
    "X150000000Y-100000000D01*\n"
    "G75*\n"
    "G03X155000000Y-95000000I0J5000000D01*\n"
    "G02X160000000Y-100000000I0J-5000000D01*\n"
    "D13*\n"
    "X146038000Y-99270000D03*\n"
    "X152000000Y-104000000D03*\n"
    "D11*\n"
    "X158000000Y-104000000D03*\n"
    "D12*\n"
    "X142000000Y-96000000D03*\n"
    "D14*\n"
    "X150000000Y-96000000D03*\n"
    "G36*\n"
    "X141000000Y-105000000D02*\n"
    "G01*\n"
    "X144000000Y-105000000D01*\n"
    "X144000000Y-103000000D01*\n"
    "X141000000Y-103000000D01*\n"
    "X141000000Y-105000000D01*\n"
    "G37*\n"
    "%LPC*%\n"
    "D13*\n"
    "X155000000Y-97000000D03*\n"
    "M02*\n";

// Its drill file: M48 header with units and tools, decimal coordinates.
const char* const kDrill =
    "M48\n"
    "; DRILL file\n"
    "FMAT,2\n"
    "METRIC\n"
    "T1C0.800\n"
    "T2C1.000\n"
    "%\n"
    "G90\n"
    "G05\n"
    "T1\n"
    "X146.038Y-99.27\n"
    "X152.0Y-104.0\n"
    "T2\n"
    "X158.0Y-104.0\n"
    "M30\n";

Point shifted(Point p, Point offset) {
    return {p.x + offset.x, p.y + offset.y};
}

void sample_outline(Samples& s, const std::vector<Point>& corners, Point offset) {
    for (std::size_t k = 0; k < corners.size(); ++k) {
        sample_segment(s, shifted(corners[k], offset),
                       shifted(corners[(k + 1) % corners.size()], offset));
    }
}

// The top layer's geometry on the table: the track and its two arcs, the first of them cut where
// the clear pad drawn after it takes it away (the centre line keeps half the track's width off
// the pad), the rings the marker draws round the round pads (0.8 − 0.5 mm marker), the outlines
// of the other pads and the region, each half the 0.25 mm pen inside the copper's edge.
Samples copper_geometry(Point o) {
    constexpr double pen = 0.125;
    Samples s;
    sample_segment(s, shifted({140, -100}, o), shifted({150, -100}, o));
    Samples arc;
    sample_arc(arc, shifted({150, -95}, o), 5, -kPi / 2, kPi / 2);
    const Point clear = shifted({155, -97}, o);
    for (const Point& p : arc) {
        if (std::hypot(p.x - clear.x, p.y - clear.y) >= 0.8 + 0.125) {
            s.push_back(p);
        }
    }
    sample_arc(s, shifted({155, -100}, o), 5, kPi / 2, -kPi / 2);
    sample_arc(s, shifted({146.038, -99.27}, o), 0.3, 0, 2 * kPi);
    sample_arc(s, shifted({152, -104}, o), 0.3, 0, 2 * kPi);
    sample_outline(s,
                   {{157.25 + pen, -104.5 + pen},
                    {158.75 - pen, -104.5 + pen},
                    {158.75 - pen, -103.5 - pen},
                    {157.25 + pen, -103.5 - pen}},
                   o);
    // The obround: straight sides and two half circles.
    sample_segment(s, shifted({141.5 + pen, -96.5}, o), shifted({141.5 + pen, -95.5}, o));
    sample_segment(s, shifted({142.5 - pen, -96.5}, o), shifted({142.5 - pen, -95.5}, o));
    sample_arc(s, shifted({142, -95.5}, o), 0.5 - pen, 0, kPi);
    sample_arc(s, shifted({142, -96.5}, o), 0.5 - pen, kPi, kPi);
    // The macro: a 2 × 1 bar turned 45° and a 0.4 dot 1.1 to the right of the pad.
    std::vector<Point> bar;
    for (const Point c : {Point{-1 + pen, -0.5 + pen}, Point{1 - pen, -0.5 + pen},
                          Point{1 - pen, 0.5 - pen}, Point{-1 + pen, 0.5 - pen}}) {
        const double a = kPi / 4;
        bar.push_back({150 + c.x * std::cos(a) - c.y * std::sin(a),
                       -96 + c.x * std::sin(a) + c.y * std::cos(a)});
    }
    sample_outline(s, bar, o);
    sample_arc(s, shifted({151.1, -96}, o), 0.2 - pen, 0, 2 * kPi);
    sample_outline(s,
                   {{141 + pen, -105 + pen},
                    {144 - pen, -105 + pen},
                    {144 - pen, -103 - pen},
                    {141 + pen, -103 - pen}},
                   o);
    return s;
}

struct BoardImport : ::testing::Test {
    TempFolder folder;
    ImportResult imported;

    void import(ImportOptions options = {}) {
        imported = import_files(
            {folder.write("board-F_Cu.gtl", kCopper), folder.write("board-PTH.xln", kDrill)},
            folder.path() / "out", options);
    }
    std::filesystem::path out(const char* name) const { return folder.path() / "out" / name; }
};

TEST_F(BoardImport, BoardFilesShareOneOffsetThatPutsTheirCornerAtZero) {
    import();
    ASSERT_EQ(imported.files.size(), 2u);
    EXPECT_EQ(imported.files[0].written, out("board-F_Cu.gbr"));
    EXPECT_EQ(imported.files[1].written, out("board-PTH.drl"));
    // Left: the track's start less half its width; bottom: the region.
    EXPECT_NEAR(imported.board.offset.x, -139.875, 1e-9);
    EXPECT_NEAR(imported.board.offset.y, 105, 1e-9);
    // The clear pad is carried over; attributes and comments are no loss.
    EXPECT_TRUE(imported.files[0].dropped.kinds().empty());
    EXPECT_TRUE(imported.files[1].dropped.kinds().empty());
}

TEST_F(BoardImport, TheGerberJobDrawsTheLayerWhereItsGeometryLies) {
    import();
    ImportJobFixture job;
    job.run_gerber(out("board-F_Cu.gbr"), false);
    // Chord tolerance, hundredths in the file and whole steps of the machine.
    job.expect_drawn(copper_geometry(imported.board.offset), 0.025);
}

TEST_F(BoardImport, TheDrillRunDrillsOnThePads) {
    import();
    ImportJobFixture job;
    job.machine.state.drill_depth = 1;  // as the drill button reads it from e_glubs
    job.run_gerber(out("board-PTH.drl"), true);
    const Point pads[] = {{146.038, -99.27}, {152, -104}, {158, -104}};
    ASSERT_EQ(job.holes.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const Point pad = shifted(pads[k], imported.board.offset);
        EXPECT_NEAR(job.holes[k].x, pad.x, 0.011) << k;
        EXPECT_NEAR(job.holes[k].y, pad.y, 0.011) << k;
        EXPECT_EQ(job.holes[k].z, -1) << k;
    }
}

// A drill file is a layer of the board even when it comes alone: its corner goes to 0,0 as the
// board's would, and the report says by how much it moved.
TEST(DrillOnlyImport, TheHolesMoveToTheOriginAndTheOffsetIsSaid) {
    TempFolder folder;
    const ImportResult r = import_files(
        {folder.write("holes-PTH.xln",
                      "M48\n; DRILL file\nMETRIC\nT1C0.800\n%\nG90\nG05\nT1\nX10.0Y20.0\n"
                      "X15.5Y22.0\nM30\n")},
        folder.path() / "out", {});
    ImportJobFixture job;
    job.machine.state.drill_depth = 1;
    job.run_gerber(folder.path() / "out" / "holes-PTH.drl", true);
    // The corner is the first hole's edge: 10 − 0.4, 20 − 0.4.
    ASSERT_EQ(job.holes.size(), 2u);
    EXPECT_NEAR(job.holes[0].x, 0.4, 0.011);
    EXPECT_NEAR(job.holes[0].y, 0.4, 0.011);
    EXPECT_NEAR(job.holes[1].x, 5.9, 0.011);
    EXPECT_NEAR(job.holes[1].y, 2.4, 0.011);
    const std::vector<std::string> report = import_report(r);
    EXPECT_NE(std::find(report.begin(), report.end(), "смещение платы: X -9.600 Y -19.600 мм"),
              report.end());
}

TEST_F(BoardImport, MirroredTheBottomSideTurnsAboutTheBoardsCentreLine) {
    ImportOptions options;
    options.mirror_x = true;
    import(options);
    ImportJobFixture job;
    job.run_gerber(out("board-PTH.drl"), true);
    // The board spans 139.875 .. 160.125: mirrored, x becomes 300 − x before the shift.
    ASSERT_EQ(job.holes.size(), 3u);
    EXPECT_NEAR(job.holes[0].x, 300 - 146.038 - 139.875, 0.011);
    EXPECT_NEAR(job.holes[2].x, 300 - 158 - 139.875, 0.011);
}

TEST_F(BoardImport, KeptCoordinatesBelowZeroAreRefusedAndNothingIsWritten) {
    ImportOptions options;
    options.origin_zero = false;
    EXPECT_THROW(import(options), ImportError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

TEST_F(BoardImport, BadInputNamesItsLineAndLeavesNoFile) {
    const std::string broken =
        std::string(kCopper).replace(std::string(kCopper).find("D14*"), 4, "D15*");
    try {
        import_files({folder.write("bad.gbr", broken)}, folder.path() / "out", {});
        FAIL() << "no error";
    } catch (const ImportError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.gbr: строка 32"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "bad.gbr"));
}

TEST(JobDialectImport, TheExampleBoardComesBackAsTheSameJob) {
    for (const char* name : {"board.gbr", "board.drl"}) {
        TempFolder folder;
        const std::filesystem::path example = std::filesystem::path(MIRTAK_EXAMPLES) / name;
        ImportOptions keep;
        keep.origin_zero = false;
        const ImportResult r = import_files({example}, folder.path(), keep);
        ASSERT_TRUE(r.files[0].job_dialect) << name;
        const bool drill = std::string(name).ends_with(".drl");
        ImportJobFixture original;
        original.run_gerber(example, drill);
        ImportJobFixture imported;
        imported.run_gerber(r.files[0].written, drill);
        ASSERT_FALSE(original.path.empty()) << name;
        ASSERT_EQ(original.path.size(), imported.path.size()) << name;
        for (std::size_t k = 0; k < original.path.size(); ++k) {
            EXPECT_EQ(original.path[k].x, imported.path[k].x) << name << " " << k;
            EXPECT_EQ(original.path[k].y, imported.path[k].y) << name << " " << k;
            EXPECT_EQ(original.path[k].z, imported.path[k].z) << name << " " << k;
        }
    }
}

}  // namespace
}  // namespace mirtak
