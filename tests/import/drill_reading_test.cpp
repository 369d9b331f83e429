// Drill files as the board programs of today and of yesterday write them, imported alone or with
// their copper, then drilled by the drill run: each must drill where its holes are meant to be,
// or be refused with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/drill_reading.h"
#include "import/import_command_line.h"
#include "import/importer.h"
#include "import_fixture.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

constexpr double kInch = 25.4;

// Inches to the millimetres the holes are expected at.
std::vector<Point> inches(std::initializer_list<Point> points) {
    std::vector<Point> mm;
    for (const Point& p : points) {
        mm.push_back({p.x * kInch, p.y * kInch});
    }
    return mm;
}

// An older EAGLE: M72 and no format line, 2.4 with the trailing zeros left out.
const char* const kEagleDrill =
    "%\nM48\nM72\nT01C0.0320\nT02C0.0400\n%\nT01\nX005Y003\nX0125Y003\nT02\nX012345Y00875\n"
    "X001Y01\nM30\n";
// Its top copper: round, rectangular and oblong pads, a track between two of them.
const char* const kEagleCopper =
    "G75*\n%MOIN*%\n%OFA0B0*%\n%FSLAX24Y24*%\n%IPPOS*%\n%LPD*%\n%AMOC8*\n"
    "5,1,8,0,0,1.08239X$1,22.5*%\n%ADD10C,0.0600*%\n%ADD11R,0.0600X0.0800*%\n"
    "%ADD12O,0.0700X0.1000*%\n%ADD13C,0.0100*%\nD10*\nX5000Y3000D03*\nX12500Y3000D03*\n"
    "D11*\nX12345Y8750D03*\nD12*\nX1000Y10000D03*\nD13*\nX5000Y3000D02*\nX12500Y3000D01*\n"
    "M02*\n";
const std::vector<Point> kEagleHoles =
    inches({{0.5, 0.3}, {1.25, 0.3}, {1.2345, 0.875}, {0.1, 1.0}});

// Allegro: no units line (its comments say MILS, its parameter file inch 2.4), every number six
// digits with its sign, repeat codes.
const char* const kAllegroDrill =
    ";LEADER: 12\n;HEADER: none\n;CODE  : ASCII\n"
    ";FILE  : demo-1-2.drl for ... layers TOP and BOTTOM\n;DESCRIPTION: \n;TYPE  : PLATED\n"
    ";Holesize 1. = 32.000000 Tolerance = +2.000000/-2.000000 PLATED MILS Quantity = 7\n"
    "%\nT01C0.0320\nX010000Y005000\nR02X001000\nX008000Y012000\nR03Y-001000\nM30\n";
// Its copper: a row of square pads stepped and repeated, round ones flashed one by one.
const char* const kAllegroCopper =
    "G04 Allegro artwork*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0600*%\n%ADD11R,0.0600X0.0600*%\n"
    "%SRX3Y1I0.1J0*%\nG54D11*\nX10000Y5000D03*\n%SR*%\nG54D10*\nX8000Y12000D03*\n"
    "X8000Y11000D03*\nX8000Y10000D03*\nX8000Y9000D03*\nM02*\n";
const std::vector<Point> kAllegroHoles =
    inches({{1.0, 0.5}, {1.1, 0.5}, {1.2, 0.5}, {0.8, 1.2}, {0.8, 1.1}, {0.8, 1.0}, {0.8, 0.9}});

// PADS: inch with the leading zeros kept, tools in the body with feed and speed.
const char* const kPadsDrill =
    "%\nT1C.015F095S3\nX01095Y0127\nX01195\nX01295\nT2C.040F080S2\nX005Y0025\nM30\n";
const char* const kPadsCopper =
    "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.05000*%\n%ADD11R,0.07000X0.07000*%\nD10*\n"
    "X109500Y127000D03*\nX119500Y127000D03*\nX129500Y127000D03*\nD11*\nX50000Y25000D03*\nM02*\n";
const std::vector<Point> kPadsHoles =
    inches({{1.095, 1.27}, {1.195, 1.27}, {1.295, 1.27}, {0.5, 0.25}});

struct Imported {
    ImportResult result;
    std::vector<Point> drilled;  // on the files' page, the board's offset taken off again

    const ImportedFile& drill() const { return result.files.back(); }
};

// Imports the drill file (after its copper, when there is one) and drills what was written.
Imported import_and_drill(const std::string& drill, const char* copper,
                          const ImportOptions& options = {}) {
    TempFolder folder;
    std::vector<fs::path> files;
    if (copper != nullptr) {
        files.push_back(folder.write("board-F_Cu.gbr", copper));
    }
    files.push_back(folder.write("board.drl", drill));
    Imported r{import_files(files, folder.path() / "out", options), {}};
    ImportJobFixture job;
    job.run_gerber(r.drill().written, true);
    for (const ToolPoint& h : job.holes) {
        r.drilled.push_back({h.x - r.result.board.offset.x, h.y - r.result.board.offset.y});
    }
    return r;
}

void expect_holes(const std::vector<Point>& drilled, const std::vector<Point>& expected,
                  const std::string& what) {
    ASSERT_EQ(drilled.size(), expected.size()) << what;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(drilled[k].x, expected[k].x, 0.011) << what << " hole " << k;
        EXPECT_NEAR(drilled[k].y, expected[k].y, 0.011) << what << " hole " << k;
    }
}

std::vector<std::string> notes_of(const Imported& r) {
    return r.drill().notes;
}

TEST(DrillReading, EachWritersFileIsDrilledWhereItsHolesAreMeant) {
    struct Case {
        const char* writer;
        std::string drill;
        const char* copper;  // nullptr: the drill file alone
        std::vector<Point> holes;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"older EAGLE, with its copper",
         kEagleDrill,
         kEagleCopper,
         kEagleHoles,
         {"формат сверловки не указан: принят дюйм 2.4 LZ, 100 % отверстий на площадках"}},
        {"older EAGLE, alone",
         kEagleDrill,
         nullptr,
         kEagleHoles,
         {"формат сверловки не указан: принят дюйм 2.4 LZ, не проверен: нет площадок меди"}},
        // Leading zeros kept, four integer digits: a board of 203 × 124 mm.
        {"Altium",
         "M48\n;Layer_Color=9474304\n;FILE_FORMAT=4:4\nMETRIC,LZ\n;TYPE=PLATED\n"
         "T1F00S00C0.7000\nT2F00S00C3.2000\n%\nT01\nX01016Y0062\nT02\nX00035Y00025\n"
         "X020025Y00025\nY012175\nM30\n",
         nullptr,
         {{101.6, 62}, {3.5, 2.5}, {200.25, 2.5}, {200.25, 121.75}},
         {}},
        {"Allegro, with its copper",
         kAllegroDrill,
         kAllegroCopper,
         kAllegroHoles,
         {"формат сверловки не указан: принят дюйм 2.4, 100 % отверстий на площадках"}},
        {"PADS, with its copper",
         kPadsDrill,
         kPadsCopper,
         kPadsHoles,
         {"формат сверловки не указан: принят дюйм 2.4 LZ, 100 % отверстий на площадках"}},
        // The format in a comment alone, leading zeros left out.
        {"KiCad 5, in inches",
         "M48\n; DRILL file {KiCad 5.1.9} date 2021-03-02\n"
         ";FORMAT={2:4/ absolute / inch / suppress leading zeros}\nFMAT,2\nT1C0.0394\n%\nG90\n"
         "G05\nT1\nX5800Y12500\nX15Y800\nM30\n",
         nullptr,
         inches({{0.58, 1.25}, {0.0015, 0.08}}),
         {}},
        {"a Gerber-like format statement",
         "M48\nM71\n;FSLAX33Y33\nT1C0.800\n%\nT1\nX12500Y2000\nX3Y125000\nM30\n",
         nullptr,
         {{12.5, 2}, {0.003, 125}},
         {}},
        // Points in the numbers, no units line: only the units are weighed.
        {"decimal inches, with the copper",
         "M48\nT1C0.035\n%\nT1\nX1.095Y1.27\nX1.195Y1.27\nX1.295Y1.27\nX0.5Y0.25\nM30\n",
         kPadsCopper,
         kPadsHoles,
         {"формат сверловки не указан: принят дюйм, 100 % отверстий на площадках"}},
    };
    for (const Case& c : cases) {
        const Imported r = import_and_drill(c.drill, c.copper);
        EXPECT_FALSE(r.drill().job_dialect) << c.writer;
        EXPECT_EQ(notes_of(r), c.notes) << c.writer;
        expect_holes(r.drilled, c.holes, c.writer);
    }
}

// Allegro and PADS define each tool where they take it, with no header: its holes have its size.
TEST(DrillReading, ToolsDefinedInTheBodyGiveTheirHolesTheirSize) {
    const struct {
        const char* drill;
        const char* copper;
        const char* tools;
    } cases[] = {
        {kAllegroDrill, kAllegroCopper, "M48\nMETRIC\nT1C0.81\n%\nT1\n"},
        {kPadsDrill, kPadsCopper, "M48\nMETRIC\nT1C0.38\nT2C1.02\n%\nT1\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const ImportResult r = import_files(
            {folder.write("board-F_Cu.gbr", c.copper), folder.write("board.drl", c.drill)},
            folder.path() / "out", {});
        std::ifstream in(r.files.back().written);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(written.rfind(c.tools, 0), 0u) << written;
    }
}

// The jobs' own files (METRIC alone, or a bare list of holes) are left as they are; a file whose
// format is left open, or that repeats or routes, is offered for import.
TEST(DrillReading, FilesThatLeaveTheirFormatOpenAreOfferedForImport) {
    TempFolder folder;
    const std::string routed =
        "M48\nMETRIC\nT1C0.8\n%\nT1\nG00X001000Y001000\nM15\nG01X002000Y001000\nM16\nM30\n";
    const std::string repeated = "M48\nMETRIC\nT1C0.8\n%\nT1\nX001000Y001000\nR02X000100\nM30\n";
    for (const std::string& drill : {std::string(kEagleDrill), std::string(kAllegroDrill),
                                     std::string(kPadsDrill), routed, repeated}) {
        EXPECT_EQ(kind_needing_import(folder.write("board.drl", drill)),
                  std::optional<FileKind>(FileKind::drill))
            << drill;
    }
    for (const char* drill : {"T1\nX001000Y001000\nX003000Y001000\n",
                              "M48\nMETRIC\nT1C0.8\n%\nT1\nX001000Y001000\nM30\n"}) {
        EXPECT_FALSE(kind_needing_import(folder.write("board.drl", drill))) << drill;
    }
}

// The copper settles nothing: no reading puts 90 % of the holes on pads (the copper of another
// board), or two readings come close (one pad under the whole board holds every reading's
// holes). The import is refused with the figures, and nothing is written.
TEST(DrillReading, AReadingTheCopperDoesNotProveIsRefusedWithTheFigures) {
    const char* const other_board =
        "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0600*%\nD10*\nX30000Y30000D03*\nX31000Y30000D03*\n"
        "M02*\n";
    const char* const one_big_pad =
        "%FSLAX24Y24*%\n%MOIN*%\n%ADD10R,4.0000X4.0000*%\nD10*\nX0Y0D03*\nM02*\n";
    struct Case {
        const char* copper;
        std::string said;
    };
    const Case cases[] = {
        {other_board,
         "board.drl: формат сверловки не указан, и ни одно прочтение не ставит на площадки 90 % "
         "отверстий: дюйм 2.4 LZ — 0 %, дюйм 3.4 LZ — 0 %, дюйм 2.4 TZ — 0 %, дюйм 3.3 TZ — 0 %; "
         "укажите формат (mirtak-import --drill-format)"},
        {one_big_pad,
         "board.drl: формат сверловки не указан, и два прочтения почти равны: дюйм 2.4 LZ — "
         "100 %, дюйм 2.4 TZ — 100 % отверстий на площадках; укажите формат (mirtak-import "
         "--drill-format)"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::vector<fs::path> files{folder.write("board-F_Cu.gbr", c.copper),
                                          folder.write("board.drl", kEagleDrill)};
        try {
            import_files(files, folder.path() / "out", {});
            ADD_FAILURE() << "not refused: " << c.said;
        } catch (const DrillFormatUnproven& e) {
            EXPECT_EQ(e.what(), c.said);
            EXPECT_EQ(e.file(), files[1]);
            ASSERT_GE(e.readings().size(), 2u);
            EXPECT_EQ(e.readings()[0].name, "дюйм 2.4 LZ");
        }
        EXPECT_FALSE(fs::exists(folder.path() / "out")) << c.said;
    }
}

// --drill-format fills what the file leaves unsaid, and what it states stands.
TEST(DrillReading, TheUsersFormatFillsWhatTheFileLeavesUnsaid) {
    const ImportCommand command = parse_import_command(
        {"--drill-format", "inch,2.4,TZ", "out", "board-F_Cu.gbr", "board.drl"});
    ASSERT_TRUE(command.options.drill_format);
    EXPECT_EQ(*command.options.drill_format, (DrillFormat{true, 2, 4, false}));

    ImportOptions eagle_as_tz;
    eagle_as_tz.drill_format = DrillFormat{true, 2, 4, false};
    // Read as the user says though the pads disagree, and said so with the figure.
    const Imported tz = import_and_drill(kEagleDrill, kEagleCopper, eagle_as_tz);
    EXPECT_EQ(notes_of(tz), std::vector<std::string>{
                                "формат сверловки задан: принят дюйм 2.4 TZ, 0 % отверстий на "
                                "площадках"});
    expect_holes(tz.drilled,
                 inches({{0.0005, 0.0003}, {0.0125, 0.0003}, {1.2345, 0.0875}, {0.0001, 0.0001}}),
                 "EAGLE as TZ");

    ImportOptions mm_tz;
    mm_tz.drill_format = DrillFormat{false, 3, 3, false};
    // The file's METRIC and LZ stand; the user's 3 integer digits place the point.
    const Imported altium = import_and_drill(
        "M48\nMETRIC,LZ\nT1C0.7\n%\nT1\nX01016Y0062\nX00035Y00025\nM30\n", nullptr, mm_tz);
    EXPECT_EQ(notes_of(altium),
              std::vector<std::string>{"формат сверловки задан: принят мм 3.3 LZ"});
    expect_holes(altium.drilled, {{10.16, 6.2}, {0.35, 0.25}}, "METRIC,LZ with 3.3");

    for (const char* bad : {"inch,2.4", "cm,2.4,TZ", "inch,24,TZ", "inch,2.4,XZ", "inch,0.4,TZ",
                            "inch,2.4,TZ,", "INCH,2.4,TZ"}) {
        EXPECT_THROW(parse_import_command({"--drill-format", bad, "out", "board.drl"}),
                     std::invalid_argument)
            << bad;
    }
}

// A routed slot (the tool lowered by M15, moved by G01, raised by M16) becomes the row of holes
// that a G85 slot with the same ends becomes; the corner of a bent path is drilled once.
TEST(DrillReading, RoutedSlotsAreDrilledAsRowsOfHoles) {
    const std::string head =
        "M48\n;FORMAT={-:-/ absolute / metric / decimal}\nMETRIC\n"
        "T1C1.000\n%\nG90\nG05\nT1\n";
    const Imported routed = import_and_drill(
        head + "G00X10.0Y5.0\nM15\nG01X14.0Y5.0\nM16\nG05\nX20.0Y5.0\nM30\n", nullptr);
    const Imported g85 =
        import_and_drill(head + "X10.0Y5.0G85X14.0Y5.0\nX20.0Y5.0\nM30\n", nullptr);
    ASSERT_GT(routed.drilled.size(), 3u);
    expect_holes(routed.drilled, g85.drilled, "routed as G85");
    EXPECT_TRUE(routed.drill().dropped.kinds().empty());

    ImportOptions coarse;
    coarse.tolerance = 0.1;
    const Imported bent = import_and_drill(
        head + "G00X10.0Y5.0\nM15\nG01X14.0Y5.0\nX14.0Y9.0\nM17\nG05\nM30\n", nullptr, coarse);
    // A 1 mm drill within 0.1 mm: holes at most 2·√(2·0.5·0.1 − 0.1²) = 0.6 mm apart.
    ASSERT_EQ(bent.drilled.size(), 15u);
    EXPECT_NEAR(bent.drilled.front().x, 10, 0.011);
    EXPECT_NEAR(bent.drilled[7].x, 14, 0.011);
    EXPECT_NEAR(bent.drilled[7].y, 5, 0.011);
    EXPECT_NEAR(bent.drilled.back().y, 9, 0.011);
    for (std::size_t k = 1; k < bent.drilled.size(); ++k) {
        const double gap = std::hypot(bent.drilled[k].x - bent.drilled[k - 1].x,
                                      bent.drilled[k].y - bent.drilled[k - 1].y);
        EXPECT_GT(gap, 0.4) << k;
        EXPECT_LT(gap, 0.6 + 0.02) << k;
    }
}

}  // namespace
}  // namespace mirtak
