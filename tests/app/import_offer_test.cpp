#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/job_file_choice.h"
#include "app_fixture.h"
#include "support/phase_drivers.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// Cases that expect no question would still pass if the program's wording changed; those that
// expect one would then fail.
const char* const kQuestion = "question: Файл в современном формате. Преобразовать?";

// A board's top layer and drill file as a current board program writes them, on its page: the
// board's lower-left corner is the track's edge (140 − 0.125) and the lower pad's (−104 − 0.8).
const char* const kCopper =
    "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.250000*%\n%ADD13C,1.600000*%\n"
    "D10*\nX140000000Y-100000000D02*\nX150000000Y-100000000D01*\n"
    "D13*\nX146038000Y-99270000D03*\nX152000000Y-104000000D03*\nM02*\n";
// The holes are the two D13 pads of kCopper: X146038000 with six implied decimals is 146.038 here.
const char* const kDrill =
    "M48\nMETRIC\nT1C0.800\n%\nG90\nT1\nX146.038Y-99.27\nX152.0Y-104.0\nM30\n";

// Unpadded group codes, an outline as LWPOLYLINE.
const char* const kPolyline =
    "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n"
    "10\n10\n20\n10\n10\n30\n20\n10\n10\n30\n20\n30\n0\nENDSEC\n0\nEOF\n";
const char* const kPoints =
    "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n5\n20\n7\n0\nPOINT\n8\n0\n10\n15\n20\n4\n"
    "0\nENDSEC\n0\nEOF\n";

struct Hole {
    double x, y;
};

// At 100 steps per mm one step is 0.01 mm, which is also the tolerance expect_holes allows.
class ImportApp : public AppFixture {
  public:
    // With this box cleared the tool stays at the end of a drawing, which lets a test read the
    // last point from the final coordinates.
    ImportApp() : AppFixture(setup()) { form().CB_vozvrat.set_checked(false); }

    fs::path file(const std::string& name, const std::string& text) {
        return files_.write(name, text);
    }
    fs::path imported(const std::string& name) const { return files_.path() / "imported" / name; }

    // Chooses `path` on the current tab, the import question answered `yes`.
    void choose(const fs::path& path, bool yes) {
        // The question comes up during the click below, so its answer has to be waiting by then.
        host.queue_answer(yes);
        form().OpenFile.file_name = path.string();
        form().change_name.operator_click();
    }

    // Where the tool turned in Z, the motion replayed from the port's data writes: the bottom of
    // each hole and the travel height above the next one; the same place once.
    std::vector<Hole> z_turns() const {
        // The replay machine needs the same steps per mm as the app, or its coordinates would not
        // match the job's.
        SimulatedMachine replay;
        set_up_phase_drivers(replay, app.machine.state.steps_per_mm);
        std::vector<Hole> turns;
        double z = 0;
        int direction = 0;
        for (const RecordedAccess& a : sim->accesses()) {
            if (!a.write) {
                continue;
            }
            replay.write(a.address, a.value);
            const double now = replay.coordinate_mm(AXIS_Z);
            // 1 is up, -1 down and 0 a write that left Z where it was.
            const int d = now > z ? 1 : now < z ? -1 : 0;
            // The first Z move only sets the direction; a turn needs an earlier move the other
            // way.
            if (d != 0 && direction != 0 && d != direction) {
                const Hole h{replay.coordinate_mm(AXIS_X), replay.coordinate_mm(AXIS_Y)};
                // The turn above a hole and the one at its bottom share X and Y, so they make one
                // entry. Only the last entry is compared: a hole visited again after another would
                // be listed twice.
                if (turns.empty() ||
                    std::hypot(turns.back().x - h.x, turns.back().y - h.y) > 1e-9) {
                    turns.push_back(h);
                }
            }
            // Writes without Z motion keep the last direction, so travel in X and Y between holes
            // does not hide the next turn.
            direction = d != 0 ? d : direction;
            z = now;
        }
        return turns;
    }

    // The expected holes are in drilling order. The size is asserted first because the loop
    // indexes turns by the expected count.
    void expect_holes(const std::vector<Hole>& expected) const {
        const std::vector<Hole> turns = z_turns();
        ASSERT_EQ(turns.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_NEAR(turns[k].x, expected[k].x, 0.01) << k;
            EXPECT_NEAR(turns[k].y, expected[k].y, 0.01) << k;
        }
    }

  private:
    // Static because its result feeds the base constructor, before this class's own members exist.
    static AppSetup setup() {
        AppSetup s;
        s.steps_x = s.steps_y = s.steps_z = 100;
        s.watch_table = false;
        return s;
    }
    TempFolder files_;
};

TEST(ImportOfferTest, ABoardsDrillFileIsImportedWithItsLayerAndDrilledOnItsPads) {
    ImportApp app;
    MainForm& f = app.form();
    f.PageControl2.set_active_page(PAGE_GERBER);
    f.Programs.operator_choose(1);
    app.file("board-F_Cu.gbr", kCopper);
    // A second layer whose import would take the first one's name: left, and said so.
    app.file("board-F_Cu.gtl", kCopper);
    app.file("other.drl", kDrill);  // another board's: not imported with this one
    // It shares the board's name but not its kind of contents, so no drill file may be made from
    // it.
    app.file("board-notes.txt", "nothing of the board\n");
    app.choose(app.file("board.drl", kDrill), true);

    EXPECT_TRUE(app.transcript_has(kQuestion));
    EXPECT_EQ(f.Edit15.text(), app.imported("board.drl").string());
    EXPECT_TRUE(fs::exists(app.imported("board-F_Cu.gbr")));
    EXPECT_FALSE(fs::exists(app.imported("other.drl")));
    EXPECT_FALSE(fs::exists(app.imported("board-notes.drl")));
    EXPECT_TRUE(f.B_drill.visible());
    EXPECT_TRUE(app.forms.Form2.visible) << "the imported file is previewed";
    const std::string said = app.host.transcript().back();
    EXPECT_NE(said.find("message: Файл преобразован."), std::string::npos) << said;
    EXPECT_NE(said.find(app.imported("board.drl").string()), std::string::npos) << said;
    EXPECT_NE(said.find(app.imported("board-F_Cu.gbr").string()), std::string::npos) << said;
    EXPECT_NE(said.find("board-F_Cu.gtl: имя board-F_Cu.gbr уже занято"), std::string::npos)
        << said;

    // Both files move by the layer's corner, 139.875, -104.8, so the holes fall at 6.163, 5.53 and
    // 12.125, 0.8.
    f.B_drill.operator_click();
    // The holes on the pads, with the board's lower-left corner at 0,0.
    app.expect_holes({{146.038 - 139.875, -99.27 + 104.8}, {152 - 139.875, -104 + 104.8}});
}

TEST(ImportOfferTest, ADrawingIsPlottedAndAHoleFileDrilledWhereTheirGeometryLies) {
    {
        ImportApp app;
        app.form().Programs.operator_choose(0);
        app.choose(app.file("outline.dxf", kPolyline), true);
        EXPECT_EQ(app.form().name_files.text(), app.imported("outline.dxf").string());
        app.form().B_risov.operator_click();
        // The outline is open and ends at 30, 30. Had the import shifted the drawing's corner to
        // zero, as it does for a board, the tool would stop at 20, 20.
        EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_X), 30);
        EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_Y), 30);
        EXPECT_EQ(app.sim->axis(AXIS_X).steps, 3000) << "to 10, then 20 along the outline";
    }
    ImportApp app;
    app.form().Programs.operator_choose(1);
    app.choose(app.file("holes.dxf", kPoints), true);
    EXPECT_EQ(app.form().name_files.text(), app.imported("holes.dxf").string());
    app.form().B_drill.operator_click();
    app.expect_holes({{5, 7}, {15, 4}});
}

TEST(ImportOfferTest, NoImportWithoutAModernFileOrWithNo) {
    struct Case {
        const char* name;
        const char* text;
        bool gerber_tab;
        // Yes is queued even where no question is due: a wrongly offered file would then be
        // imported, and the folder check below would catch it.
        bool yes;
        bool asked;
    };
    const Case cases[] = {
        {"board.gbr", kCopper, true, false, true},
        {"outline.dxf", kPolyline, false, false, true},
        {"old.gbr", "%ADD10C,0.30*%\nG54D10*\nX1000Y500D02*\nX2000Y500D01*\n", true, true, false},
        {"old.drl", "M48\nMETRIC\nT1C0.8\n%\nT1\nX001000Y001000\nM30\n", true, true, false},
        {"old.dxf",
         "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1\n 20\n1\n 11\n2\n"
         " 21\n2\n  0\nENDSEC\n  0\nEOF\n",
         false, true, false},
        // A drawing chosen on the Gerber tab is no board: nothing to offer there.
        {"outline.dxf", kPolyline, true, true, false},
    };
    for (const Case& c : cases) {
        ImportApp app;
        app.form().PageControl2.set_active_page(c.gerber_tab ? PAGE_GERBER : 0);
        const fs::path file = app.file(c.name, c.text);
        app.choose(file, c.yes);
        EXPECT_EQ(app.transcript_has(kQuestion), c.asked) << c.name;
        // Without an import the field holds the path as chosen.
        EXPECT_EQ((c.gerber_tab ? app.form().Edit15 : app.form().name_files).text(), file.string())
            << c.name;
        // An empty name gives the imported folder itself, so this also rules out an empty folder
        // left behind.
        EXPECT_FALSE(fs::exists(app.imported(""))) << c.name;
    }
}

// An older drill file (inch, no format line, the trailing zeros left out) beside a copper layer
// that one pad covers whole: the pads prove no reading, so each is offered in turn, the best
// first, and the drill file is imported in the one taken; with none taken the import is refused
// with the figures, and the file is not taken: the edit keeps what it held.
TEST(ImportOfferTest, ADrillFormatThePadsDoNotProveIsAskedFor) {
    const char* const one_big_pad =
        "%FSLAX24Y24*%\n%MOIN*%\n%ADD10R,4.0000X4.0000*%\nD10*\nX0Y0D03*\nM02*\n";
    const char* const drill =
        "%\nM48\nM72\nT01C0.0320\n%\nT01\nX005Y003\nX0125Y003\nX012345Y00875\nM30\n";
    const std::string first =
        "question: board.drl: формат сверловки не указан.\nПринять дюйм 2.4 LZ (100 % "
        "отверстий на площадках)?";
    const std::string second =
        "question: board.drl: формат сверловки не указан.\nПринять дюйм 2.4 TZ (100 % "
        "отверстий на площадках)?";
    {
        ImportApp app;
        app.form().PageControl2.set_active_page(PAGE_GERBER);
        app.form().Programs.operator_choose(1);
        app.file("board-F_Cu.gbr", one_big_pad);
        app.host.queue_answer(true);
        app.host.queue_answer(false);
        app.choose(app.file("board.drl", drill), true);
        EXPECT_TRUE(app.transcript_has(first));
        EXPECT_TRUE(app.transcript_has(second));
        EXPECT_EQ(app.form().Edit15.text(), app.imported("board.drl").string());
        app.form().B_drill.operator_click();
        // Trailing zeros kept, 2.4: 0.0005, 0.0003 in and so on, the pad's corner (−2, −2 in) at
        // 0,0.
        const double o = 2 * 25.4;
        app.expect_holes(
            {{o + 0.0127, o + 0.00762}, {o + 0.3175, o + 0.00762}, {o + 31.3563, o + 2.2225}});
    }
    ImportApp app;
    app.form().PageControl2.set_active_page(PAGE_GERBER);
    app.file("board-F_Cu.gbr", one_big_pad);
    const std::string before = app.form().Edit15.text();
    app.choose(app.file("board.drl", drill), true);
    EXPECT_TRUE(app.transcript_has(first));
    EXPECT_TRUE(app.transcript_has(second));
    const std::string said = app.host.transcript().back();
    EXPECT_EQ(
        said.rfind("error: board.drl: формат сверловки не указан, и два прочтения почти равны: "
                   "дюйм 2.4 LZ — 100 %, дюйм 2.4 TZ — 100 %",
                   0),
        0u)
        << said;
    EXPECT_EQ(app.form().Edit15.text(), before);
    EXPECT_FALSE(fs::exists(app.imported("board.drl")));
}

// A file given to the program to open (a file manager's "open with") goes to the tab that imports
// its kind as its first bytes tell it, whatever its name, from whichever tab was showing, and is
// taken there as a chosen one: imported on "ДА", its kind's button shown, and its job runs.
TEST(ImportOfferTest, AFileGivenToOpenGoesToTheTabOfItsKind) {
    {
        ImportApp app;
        MainForm& f = app.form();
        app.file("board-F_Cu.gbr", kCopper);
        const fs::path drill = app.file("board.drl", kDrill);
        app.host.queue_answer(true);
        open_given_file(app.app, drill.string());
        EXPECT_TRUE(app.transcript_has(kQuestion));
        EXPECT_EQ(f.PageControl1.active_page(), PAGE_PROGRAM);
        EXPECT_EQ(f.PageControl2.active_page(), PAGE_GERBER);
        EXPECT_EQ(f.Edit15.text(), app.imported("board.drl").string());
        EXPECT_TRUE(f.B_drill.visible());
        f.B_drill.operator_click();
        app.expect_holes({{146.038 - 139.875, -99.27 + 104.8}, {152 - 139.875, -104 + 104.8}});
    }
    {
        ImportApp app;
        MainForm& f = app.form();
        f.PageControl2.set_active_page(PAGE_GERBER);
        f.Programs.operator_choose(0);  // the kind of program stays the operator's
        const std::string gerber_file = f.Edit15.text();
        app.host.queue_answer(true);
        open_given_file(app.app, app.file("outline.cad", kPolyline).string());
        EXPECT_EQ(f.PageControl1.active_page(), PAGE_PROGRAM);
        EXPECT_EQ(f.PageControl2.active_page(), PAGE_DXF);
        EXPECT_EQ(f.name_files.text(), app.imported("outline.dxf").string());
        EXPECT_EQ(f.Edit15.text(), gerber_file);
        f.B_risov.operator_click();
        EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_X), 30);
        EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_Y), 30);
    }
    // A Gerber file in the jobs' own dialect is taken as it is, with its button.
    ImportApp app;
    const fs::path old =
        app.file("old.art", "%ADD10C,0.30*%\nG54D10*\nX1000Y500D02*\nX2000Y500D01*\n");
    open_given_file(app.app, old.string());
    EXPECT_FALSE(app.transcript_has(kQuestion));
    EXPECT_EQ(app.form().PageControl2.active_page(), PAGE_GERBER);
    EXPECT_EQ(app.form().Edit15.text(), old.string());
}

// A file that does not open, or whose kind no tab takes, is refused in a message, and nothing
// changes: the tabs and the file names stay as they were.
TEST(ImportOfferTest, AGivenFileOfNoKindOrThatDoesNotOpenIsRefused) {
    const struct {
        const char* name;
        const char* text;  // nullptr: no such file
        const char* said;
    } cases[] = {
        {"notes.txt", "a shopping list\n", "message: Не удалось определить вид файла"},
        {"gone.dxf", nullptr, "message: Не удаётся открыть файл"},
    };
    for (const auto& c : cases) {
        ImportApp app;
        MainForm& f = app.form();
        const std::string files = f.name_files.text() + "|" + f.Edit15.text();
        const fs::path path = c.text != nullptr ? app.file(c.name, c.text) : app.imported(c.name);
        open_given_file(app.app, path.string());
        ASSERT_FALSE(app.host.transcript().empty()) << c.name;
        const std::string& said = app.host.transcript().back();
        EXPECT_EQ(said.rfind(c.said, 0), 0U) << said;
        EXPECT_NE(said.find(path.string()), std::string::npos) << said;
        EXPECT_EQ(f.PageControl1.active_page(), PAGE_MANUAL) << c.name;
        EXPECT_EQ(f.name_files.text() + "|" + f.Edit15.text(), files) << c.name;
    }
}

}  // namespace
}  // namespace mirtak
