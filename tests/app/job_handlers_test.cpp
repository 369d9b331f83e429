/*
 * Presses the main form's job, STOP, preview and file buttons as an operator would and checks
 * where the simulated tool ends, which bytes reached the port and what the operator was told. A
 * test writes its job file into a temporary folder, puts the path into the edit of the DXF or the
 * Gerber tab, and clicks a start button, which returns once the job is over. Anything that must
 * happen during a job is therefore scheduled on the host before that click, and the job's event
 * pump delivers it. Direction reversals counted on the simulated axes stand in for the path, since
 * the end position alone cannot tell one pass from two.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "job_readers/gerber_interpreter.h"
#include "support/dxf_text.h"
#include "support/port_writes.h"

namespace mirtak {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The program on the simulated machine at 100 steps per mm, the table question off, with job
// files in its own folder and the tool's end position read from the simulated motors.
class JobApp : public AppFixture {
  public:
    // `setup()` has to be static: it runs to build the base, before this object's own members
    // exist.
    JobApp() : AppFixture(setup()) {}

    // Writing a name again replaces the file under the same path, which the test of typed Gerber
    // paths uses to change a file the program has already read.
    std::string file(const std::string& name, const std::string& text) {
        return files_.write(name, text).string();
    }
    std::string missing() { return (files_.path() / "missing.dxf").string(); }

    // Chooses the kind of program through the control, as the operator does, so its handler runs
    // and shows `B_risov` while hiding `B_drill`. It leaves the tab alone: the path goes to the
    // DXF tab's edit, and a Gerber test must set `Edit15` and the page itself.
    void drawing(const std::string& path) {
        form().Programs.operator_choose(0);
        form().name_files.set_text(path);
    }
    void drilling(const std::string& path) {
        form().Programs.operator_choose(1);
        form().name_files.set_text(path);
    }

    double x() const { return sim->coordinate_mm(AXIS_X); }
    double y() const { return sim->coordinate_mm(AXIS_Y); }
    double z() const { return sim->coordinate_mm(AXIS_Z); }

    // The length is tested first because `b.end() - 3` would point before the start of a shorter
    // record. Only the last three writes count, so a release followed by any further write to the
    // data port does not pass.
    bool ends_with_motors_off() const {
        const Bytes b = data_writes();
        return b.size() >= 3 && Bytes(b.end() - 3, b.end()) == kMotorsOff;
    }

    // A click that arrives through the event pump `ms` into the run.
    void click_during(Button& button, int ms) {
        // The delay counts from this call, not from the start of the job, so call it just before
        // the start click. The LL factor keeps the product out of int: 3000 ms gives
        // 3,000,000,000, more than a 32-bit int holds. The button is held by reference and must
        // outlive the run.
        host.schedule([&button] { button.operator_click(); }, host.now() + ms * 1'000'000LL, true);
    }

  private:
    static AppSetup setup() {
        AppSetup s;
        s.steps_x = s.steps_y = s.steps_z = 100;
        s.watch_table = false;
        return s;
    }
    TempFolder files_;
};

TEST(JobHandlersTest, DrawRunsTheJobThenReturnsClearsAndReleases) {
    JobApp app;
    // The drawing ends at 10,10, so an end position of 0,0 can come only from the return after the
    // job.
    app.drawing(app.file("a.dxf", dxf_lines(dxf_line("10", "0", "10", "10"))));
    ASSERT_TRUE(app.form().B_risov.operator_click());
    EXPECT_DOUBLE_EQ(app.x(), 0);
    EXPECT_DOUBLE_EQ(app.y(), 0);
    EXPECT_DOUBLE_EQ(app.z(), 1) << "returned at the travel height";
    EXPECT_TRUE(app.ends_with_motors_off());
    EXPECT_FALSE(app.state().job_running);
    EXPECT_FALSE(app.state().stop_flag);
}

TEST(JobHandlersTest, AMissingFileIsToldAndNothingMoves) {
    struct Case {
        const char* job;
        int page;
        bool drill;
    };
    // Both edits get the same missing path, so only the page and the button decide which of the
    // four jobs is started.
    for (const Case c :
         {Case{"drawing", PAGE_DXF, false}, Case{"DXF drilling", PAGE_DXF, true},
          Case{"Gerber", PAGE_GERBER, false}, Case{"drill file", PAGE_GERBER, true}}) {
        JobApp app;
        app.form().PageControl2.set_active_page(c.page);
        app.form().name_files.set_text(app.missing());
        app.form().Edit15.set_text(app.missing());
        // Values other than 0 make a start that cleared the coordinates before looking for the
        // file show up in the checks below.
        app.state().pos_x = 3;
        app.state().pos_y = 4;
        Button& start = c.drill ? app.form().B_drill : app.form().B_risov;
        // No kind of program is chosen in this test, so the button is shown by hand.
        start.set_visible(true);
        start.operator_click();
        EXPECT_TRUE(app.transcript_has("message: такого файла не существует\n" + app.missing()))
            << c.job;
        EXPECT_TRUE(app.data_writes().empty()) << c.job;
        EXPECT_DOUBLE_EQ(app.state().pos_x, 3) << c.job << ": the coordinates are kept";
        EXPECT_DOUBLE_EQ(app.state().pos_y, 4) << c.job;
        // The focus goes to the edit that holds the wrong path, which depends on the page and not
        // on the button.
        EXPECT_EQ(app.form().focused, c.page == PAGE_GERBER ? "Edit15" : "name_files") << c.job;
        EXPECT_FALSE(app.state().job_running) << c.job;
    }
}

TEST(JobHandlersTest, ConversionErrorSkipsTheClosingSteps) {
    JobApp app;
    // The first line is sound and gets drawn, to X 5; the second has "x" where a number belongs,
    // so the error comes with the pen down in the middle of the job.
    app.drawing(app.file("bad.dxf",
                         dxf_lines(dxf_line("0", "0", "5", "0") + dxf_line("5", "0", "x", "0"))));
    app.form().B_risov.operator_click();
    EXPECT_EQ(app.host.transcript().size(), 1u);
    // `rfind` with position 0 can match only at the start, so this asks whether the message begins
    // with "error: ".
    EXPECT_EQ(app.host.transcript().front().rfind("error: ", 0), 0u);
    EXPECT_DOUBLE_EQ(app.x(), 5) << "no return to 0,0";
    EXPECT_DOUBLE_EQ(app.z(), 0);
    EXPECT_FALSE(app.ends_with_motors_off());
    // The return, the raise and the motor release are skipped, but the running mark must still be
    // cleared, or the next start would be taken for a second one during a job and do nothing.
    EXPECT_FALSE(app.state().job_running);
    EXPECT_EQ(app.app.gerber.gbr_mode, GbrMode::none);

    // This line stays at X 5 throughout, so ending at X 0 shows that the second job got as far as
    // its return.
    app.form().name_files.set_text(app.file("good.dxf", dxf_lines(dxf_line("5", "0", "5", "5"))));
    app.form().B_risov.operator_click();
    EXPECT_DOUBLE_EQ(app.x(), 0) << "the next job runs";
}

// A job that STOP ends ("НЕТ" to the question, or the manual tab's STOP) raises the pen to the
// travel height where it stood, and goes nowhere else; a program that is closing raises nothing.
TEST(JobHandlersTest, AStoppedJobRaisesTheToolWhereItStood) {
    struct Case {
        const char* how;
        bool answer_no;
        bool closing;
        double z;
    };
    for (const Case c : {Case{"НЕТ", true, false, 1}, Case{"B_stop", false, false, 1},
                         Case{"closing", false, true, 0}}) {
        JobApp app;
        // The big STOP, `b_stop2`, is pressed with the program tab shown and `B_stop` with the
        // manual tab shown; only the first asks whether to go on.
        app.form().PageControl1.set_active_page(c.answer_no ? PAGE_PROGRAM : PAGE_MANUAL);
        app.drawing(app.file("long.dxf", dxf_lines(dxf_line("0", "0", "100", "0"))));
        // Queued in all three cases but needed only by "НЕТ"; the other two end the job without a
        // question.
        app.host.queue_answer(false);
        if (c.closing) {
            app.host.schedule(
                [&app] {
                    // The closing mark is set before STOP is pressed, so the stopped job already
                    // finds it when it decides whether to raise the pen.
                    app.state().closing = true;
                    app.form().B_stop.operator_click();
                },
                app.host.now() + 2'000'000'000LL, true);
        } else {
            app.click_during(c.answer_no ? app.form().b_stop2 : app.form().B_stop, 2000);
        }
        app.form().B_risov.operator_click();
        EXPECT_EQ(app.transcript_has("question: Продолжить ?"), c.answer_no) << c.how;
        EXPECT_GT(app.x(), 0) << c.how;
        EXPECT_LT(app.x(), 100) << c.how << ": no return to 0,0";
        EXPECT_DOUBLE_EQ(app.z(), c.z) << c.how;
        EXPECT_EQ(app.sim->axis(AXIS_Z).reversals, 0) << c.how << ": Z only went up";
        // The program's own position must agree with the motors after a stop halfway along a line,
        // or the next job would start from a wrong place.
        EXPECT_NEAR(app.state().pos_x, app.x(), 1e-9) << c.how;
        EXPECT_DOUBLE_EQ(app.state().pos_z, c.z) << c.how;
        EXPECT_FALSE(app.state().stop_flag) << c.how;
        EXPECT_TRUE(app.ends_with_motors_off()) << c.how;
    }
}

// Three presses of the big STOP during a job: the first asks, the others answer it "НЕТ" instead of
// stacking questions of their own, and the job ends.
TEST(JobHandlersTest, StopWhileTheQuestionIsOpenAnswersItNo) {
    JobApp app;
    app.form().PageControl1.set_active_page(PAGE_PROGRAM);
    app.drawing(app.file("long.dxf", dxf_lines(dxf_line("0", "0", "100", "0"))));
    // All three presses fall due at the same moment, 2000 ms, so the later ones arrive while the
    // first one's question is open.
    for (int i = 0; i < 3; ++i) {
        app.click_during(app.form().b_stop2, 2000);
    }
    // The queued answer is yes, the opposite of the "НЕТ" that the later presses give.
    app.host.queue_answer(true);
    app.form().B_risov.operator_click();
    std::size_t questions = 0;
    for (const std::string& line : app.host.transcript()) {
        // The lines are counted, because a search for the question would succeed just as well with
        // three of them.
        questions += line == "question: Продолжить ?" ? 1 : 0;
    }
    EXPECT_EQ(questions, 1u);
    EXPECT_LT(app.x(), 100) << "the job ended";
    EXPECT_FALSE(app.state().job_running);
    EXPECT_EQ(app.forms.F_stop.waiting, 0);
    EXPECT_FALSE(app.forms.F_stop.visible);
}

TEST(JobHandlersTest, ASecondStartDuringAJobDoesNothing) {
    for (const bool drill_second : {false, true}) {
        JobApp app;
        app.drawing(app.file("long.dxf", dxf_lines(dxf_line("0", "0", "50", "0"))));
        // `drawing()` has just hidden this button by choosing the drawing program, so it is shown
        // again for the second start.
        app.form().B_drill.set_visible(true);
        app.click_during(drill_second ? app.form().B_drill : app.form().B_risov, 2000);
        app.form().B_risov.operator_click();
        // Out along the line and back once, never started again from the middle.
        EXPECT_EQ(app.sim->axis(AXIS_X).reversals, 1) << drill_second;
        EXPECT_DOUBLE_EQ(app.x(), 0) << drill_second;
        EXPECT_FALSE(app.state().job_running);
    }
}

TEST(JobHandlersTest, DrawPicksTheJobByTabAndCheckBox) {
    JobApp app;
    // Written out as group codes because the line needs a Z: 30 and 31 hold the heights of its two
    // ends, here -2 for both.
    app.drawing(app.file(
        "relief.dxf",
        dxf_lines("  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n-2\n 11\n10\n 21\n0\n 31\n-2\n")));
    // Without the return the tool stays where the job's last move left it, so the checks can read
    // that point.
    app.form().CB_vozvrat.set_checked(false);
    app.form().CB_3d_dxf.set_checked(true);
    app.form().B_risov.operator_click();
    EXPECT_DOUBLE_EQ(app.x(), 10);
    EXPECT_DOUBLE_EQ(app.z(), -2) << "the 3D job: Z from the file";

    // The 3D box is still checked, so this shows that the tab is looked at first. X1000 reads as
    // 10 mm and Y2000 as 20 mm; D02 travels with the pen up and D01 draws.
    app.form().Edit15.set_text(app.file("board.gbr", "G54D10*\nX1000Y1000D02*\nX1000Y2000D01*\n"));
    app.form().PageControl2.set_active_page(PAGE_GERBER);
    app.form().B_risov.operator_click();
    EXPECT_DOUBLE_EQ(app.x(), 10) << "the Gerber job, whatever 3D DXF says";
    EXPECT_DOUBLE_EQ(app.y(), 20);
    EXPECT_DOUBLE_EQ(app.z(), 0);
    EXPECT_EQ(app.app.gerber.gbr_mode, GbrMode::none);
}

TEST(JobHandlersTest, DrillRaisesFirstThenDrillsFromTheNewOrigin) {
    JobApp app;
    app.drilling(app.file("holes.dxf", dxf_lines(dxf_point("3", "4"))));
    app.form().B_drill.operator_click();
    // The first move is no reversal. Up and then down makes one, down and then up makes two;
    // without the raise before the job there would be fewer.
    EXPECT_EQ(app.sim->axis(AXIS_Z).reversals, 2) << "up, down into the hole, up";
    EXPECT_DOUBLE_EQ(app.x(), 0);
    EXPECT_DOUBLE_EQ(app.z(), 1);
    EXPECT_TRUE(app.ends_with_motors_off());
    EXPECT_FALSE(app.state().job_running);

    // The depth is text until a job reads it, so a word in the edit is told as an error at the
    // start, and the running mark must not stay set.
    app.form().e_glubs.set_text("deep");
    app.form().B_drill.operator_click();
    EXPECT_EQ(app.host.transcript().back().rfind("error: ", 0), 0u);
    EXPECT_FALSE(app.state().job_running);
}

TEST(JobHandlersTest, DrillOnTheGerberTabRunsTheDrillFileAndMarksTheHoles) {
    JobApp app;
    // The DXF edit names a missing file on purpose: a job that looked there instead of in `Edit15`
    // would not reach the hole.
    app.drilling(app.missing());
    app.form().PageControl2.set_active_page(PAGE_GERBER);
    app.form().Edit15.set_text(app.file("board.drl", "T1\nX001000Y001000\n"));
    app.form().CB_vozvrat.set_checked(false);
    // Without the trace the bitmap's pen stays at the job's start, so the mark is a line from
    // there to the hole.
    app.form().Timer4.set_timer_enabled(false);
    app.form().B_drill.operator_click();
    EXPECT_DOUBLE_EQ(app.x(), 10);
    EXPECT_DOUBLE_EQ(app.y(), 10);
    EXPECT_DOUBLE_EQ(app.z(), 1);
    // The mark: a red line 20 pixels wide that ends at the hole, on the bitmap and, 10 pixels wide
    // at the 50 % zoom, on the window's image.
    const auto red_round = [](const Canvas& canvas, QPoint hole, int reach) {
        // Counts the pure red pixels in a square centred on the hole: a reach of 10 looks at 21 by
        // 21, or 441 pixels, and a reach of 5 at 11 by 11, or 121. The limits below are far under
        // a full mark, so rounded line ends do not matter.
        int red = 0;
        for (int dx = -reach; dx <= reach; ++dx) {
            for (int dy = -reach; dy <= reach; ++dy) {
                red += canvas.picture().pixelColor(hole + QPoint(dx, dy)) == QColor(255, 0, 0);
            }
        }
        return red;
    };
    EXPECT_GT(red_round(app.app.table.table_bitmap(), app.app.table.bitmap_point(10, 10), 10), 20);
    EXPECT_GT(red_round(app.app.table.image(), app.app.table.image_point(10, 10), 5), 10);
}

TEST(JobHandlersTest, KindOfProgramShowsItsButton) {
    JobApp app;
    MainForm& f = app.form();
    struct Case {
        int item;
        bool risov, drill, depth;
    };
    // Drilling comes first, so the drawing row after it has to hide the depth controls again and
    // not merely find them hidden.
    const Case cases[] = {{1, false, true, true}, {0, true, false, false}, {2, true, false, false}};
    for (const Case& c : cases) {
        f.Programs.operator_choose(c.item);
        EXPECT_EQ(f.B_risov.visible(), c.risov) << c.item;
        EXPECT_EQ(f.B_drill.visible(), c.drill) << c.item;
        EXPECT_EQ(f.Label17.visible(), c.depth) << c.item;
        EXPECT_EQ(f.e_glubs.visible(), c.depth) << c.item;
        EXPECT_EQ(f.Label26.visible(), c.depth) << c.item;
    }
}

TEST(JobHandlersTest, FileChoiceOnTheDxfTab) {
    JobApp app;
    MainForm& f = app.form();
    const std::string before = f.name_files.text();
    // No file name has been given to the dialog yet, so this click counts as cancelled; the filter
    // is set all the same.
    f.change_name.operator_click();
    EXPECT_EQ(f.OpenFile.filter, "файлы AutoCad DXF|*.dxf|");
    EXPECT_EQ(f.name_files.text(), before) << "a cancelled dialog changes nothing";

    f.OpenFile.file_name = app.file("a.dxf", dxf_lines(""));
    f.change_name.operator_click();
    EXPECT_EQ(f.name_files.text(), f.OpenFile.file_name);
    EXPECT_TRUE(app.forms.Form2.visible);
}

TEST(JobHandlersTest, FileChoiceOnTheGerberTabLoadsAperturesAndPreviews) {
    JobApp app;
    MainForm& f = app.form();
    f.PageControl2.set_active_page(PAGE_GERBER);
    struct Case {
        int kind;
        const char* filter;
    };
    // The row with -1 must stay first, as it tests the form before any kind is chosen. Kind 2 gets
    // the drill filter although it shows the drawing button.
    for (const Case& c :
         {Case{-1, "файлы Gerber RS274 GBR|*.gbr|"}, Case{1, "файл сверления DRL |*.drl|"},
          Case{2, "файл сверления DRL |*.drl|"}, Case{0, "файлы Gerber RS274 GBR|*.gbr|"}}) {
        if (c.kind >= 0) {
            f.Programs.operator_choose(c.kind);
        }
        f.BitBtn2.operator_click();
        EXPECT_EQ(f.OpenFile.filter, c.filter) << c.kind;
    }

    f.OpenFile.file_name =
        app.file("b.gbr", "%ADD10C,0.30*%\n%ADD11C,1.60*%\nG54D11*\nG54D10*\nX1000Y500D02*\n");
    // The kind chosen last is 0, a drawing. The file selects D11 and then D10, which is why the
    // interpreter ends at 10 while slot 11 still holds its 1.6.
    f.BitBtn2.operator_click();
    EXPECT_EQ(f.Edit15.text(), f.OpenFile.file_name);
    EXPECT_EQ(app.app.gerber.aperture_table[11].diameter(), 1.6);
    EXPECT_EQ(f.StringGrid1.cell(0, 1), "C");
    EXPECT_TRUE(f.B_risov.visible());
    EXPECT_FALSE(f.B_drill.visible());
    // The preview leaves the interpreter at the file's last aperture, in the preview mode.
    EXPECT_EQ(app.app.gerber.gbr_aperture, 10);
    EXPECT_EQ(app.app.gerber.gbr_mode, GbrMode::gerber_preview);
    EXPECT_TRUE(app.data_writes().empty());

    f.OpenFile.file_name = app.file("b.drl", "X001000Y001000\n");
    // The name ending in .drl decides the button here: the drill button appears although the
    // drawing kind is still chosen.
    f.BitBtn2.operator_click();
    EXPECT_FALSE(f.B_risov.visible());
    EXPECT_TRUE(f.B_drill.visible());
    EXPECT_EQ(app.app.gerber.gbr_mode, GbrMode::drill_preview);
}

// A Gerber path typed into the edit, never chosen through the file dialog: the job and the preview
// read its apertures, again when the file has changed, so its flash rings its pad.
TEST(JobHandlersTest, ATypedGerberPathRunsWithItsApertures) {
    JobApp app;
    MainForm& f = app.form();
    f.PageControl2.set_active_page(PAGE_GERBER);
    f.B_risov.set_visible(true);
    const std::string pad = app.file("pad.gbr", "%ADD10C,1.60*%\nG54D10*\nX1000Y1000D03*\n");
    f.Edit15.set_text(pad);
    f.B_risov.operator_click();
    EXPECT_EQ(f.StringGrid1.cell(0, 1), "C");
    // The ring takes X to both sides of the pad's centre, which adds reversals to the one that
    // going out and back would give.
    EXPECT_GE(app.sim->axis(AXIS_X).reversals, 3) << "out to the pad, round its ring, back";
    EXPECT_EQ(app.host.transcript(), std::vector<std::string>{"beep"})
        << "only the finished job is told";

    // The same file rewritten with a rectangle, which flashes nothing: it is read again.
    app.file("pad.gbr", "%ADD10R,1.60X0.80*%\nG54D10*\nX1000Y1000D03*\n");
    // Clears the reversals of the first job, so the count below belongs to the second alone.
    app.sim->reset_axes();
    f.B_risov.operator_click();
    EXPECT_EQ(f.StringGrid1.cell(0, 1), "R");
    EXPECT_EQ(app.sim->axis(AXIS_X).reversals, 0) << "no ring";

    // A new path and a new aperture number, so the 2.4 in slot 12 cannot be left over from the
    // earlier files.
    f.Edit15.set_text(app.file("other.gbr", "%ADD12C,2.40*%\nG54D12*\nX1000Y1000D03*\n"));
    f.Button10.operator_click();
    EXPECT_EQ(app.app.gerber.aperture_table[12].diameter(), 2.4) << "the preview reads it too";
    EXPECT_EQ(f.StringGrid1.cell(0, 1), "C");
}

TEST(JobHandlersTest, PreviewsDuringAJobLeaveItsInterpreterAlone) {
    JobApp app;
    MainForm& f = app.form();
    f.PageControl2.set_active_page(PAGE_GERBER);
    f.Programs.operator_choose(0);
    f.CB_vozvrat.set_checked(false);
    f.Edit15.set_text(app.file("b.gbr", "G54D10*\nX0Y0D02*\nX5000Y0D01*\nX5000Y1000D01*\n"));
    // The DXF edit gets a file that exists, so a missing file is not what keeps a preview from
    // showing.
    f.name_files.set_text(app.file("a.dxf", dxf_lines("")));
    app.click_during(f.Button10, 2000);
    app.click_during(f.Call_V_render, 3000);
    // Scheduled directly because `click_during` takes a Button and this is a check box; it falls
    // due at 4 s, after the other two.
    app.host.schedule([&f] { f.CheckBox14.operator_click(); }, app.host.now() + 4'000'000'000LL,
                      true);
    f.B_risov.operator_click();
    // The job and the previews share one interpreter. The end point 50,10 needs both drawn lines,
    // so a preview that reset the interpreter in between could spoil it.
    EXPECT_DOUBLE_EQ(app.x(), 50);
    EXPECT_DOUBLE_EQ(app.y(), 10);
    EXPECT_FALSE(app.forms.Form2.visible && app.forms.Form2.focused) << "no preview was shown";
    // A preview leaves its own mode set when it is done, as the file choice test shows, so `none`
    // means that none ran after the job.
    EXPECT_EQ(app.app.gerber.gbr_mode, GbrMode::none);
}

}  // namespace
}  // namespace mirtak
