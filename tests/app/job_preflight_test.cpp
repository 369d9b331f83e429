// The window's start of a job: the estimate first, the question when the motion leaves the table,
// and the progress while the job runs, on the simulated machine on the virtual clock.

#include "app/job_preflight.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/estimate.h"
#include "app/job_status.h"
#include "app_fixture.h"
#include "support/comma_locale.h"
#include "support/dxf_text.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

// Starts jobs by clicking B_risov on a simulated machine and reads the outcome from what that
// machine recorded: port accesses, axis steps, questions asked and texts shown. WindowJobs
// supplies the settings and the counters, and the tests change one thing, click, then check.
// Answers have to be queued and background estimates waited for before the click, since the checks
// that follow it expect the job to have ended or been refused. The last tests leave the question
// aside and follow the progress text, first during a real job and then from a small estimate made
// by hand.
const std::string kExamples = MIRTAK_EXAMPLES;
// The comma in 412,5 comes from the numeric locale that WindowJobs sets; under the "C" locale the
// number would have a point and the text would not match.
const char* const kLeaves = "question: Выход за пределы стола: строка 18, X=412,5\nПродолжить?";

// The window's program: the job checks on, numbers with the decimal comma, and the table question
// off so that a job that leaves the table asks only before it starts.
class WindowJobs : public AppFixture {
  public:
    WindowJobs() : AppFixture(setup()) {
        // The locale belongs to the whole process, not to this object, so the destructor has to
        // set "C" again or later tests would write numbers with a comma. For the same reason two
        // WindowJobs should not be alive at once: the first to go would take the comma from the
        // other.
        std::setlocale(LC_NUMERIC, kCommaLocale);
        app.job_checks = JobChecks::window;
        form().PageControl1.set_active_page(PAGE_PROGRAM);
        form().PageControl2.set_active_page(PAGE_DXF);
        form().Programs.operator_choose(0);
    }
    ~WindowJobs() { std::setlocale(LC_NUMERIC, "C"); }
    WindowJobs(const WindowJobs&) = delete;
    WindowJobs& operator=(const WindowJobs&) = delete;

    // The first line ends at (5, 5), within the table, so the question can only come from the
    // second one, which goes on to X=412.5.
    std::string off_table_drawing() {
        // The second LINE's name stands on line 18 of the file.
        return files_
            .write("out.dxf",
                   dxf_lines(dxf_line("0", "0", "5", "5") + dxf_line("5", "5", "412.5", "5")))
            .string();
    }

    // Counts over the whole recording and leaves reads out. A test that expects 0 after a click
    // therefore also relies on no write having been recorded before it.
    std::size_t port_writes() const {
        std::size_t writes = 0;
        for (const RecordedAccess& a : sim->accesses()) {
            writes += a.write ? 1 : 0;
        }
        return writes;
    }

    std::size_t questions() const {
        std::size_t asked = 0;
        for (const std::string& line : host.transcript()) {
            // rfind with position 0 can match only at the start of the line, so it works as a
            // prefix test and a "question: " further along is not counted.
            asked += line.rfind("question: ", 0) == 0 ? 1 : 0;
        }
        return asked;
    }

  private:
    // Static because it runs to build the base class's argument, before any member of WindowJobs
    // exists; it must not touch files_.
    static AppSetup setup() {
        AppSetup s;
        s.steps_x = s.steps_y = s.steps_z = 40;
        s.table_x = s.table_y = 450;
        s.watch_table = false;
        return s;
    }
    TempFolder files_;
};

TEST(JobPreflightTest, ADrawingOffTheTableAsksBeforeAnyStep) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "ДА" : "НЕТ");
        WindowJobs w;
        // The setup's table is 450 wide, and X=412.5 would fit on it. Narrowed to 150, the same
        // drawing leaves the table.
        w.state().table_x = 150;
        w.form().name_files.set_text(w.off_table_drawing());
        // The question is asked inside the click, so its answer must already be waiting.
        w.host.queue_answer(yes);
        w.form().B_risov.operator_click();
        EXPECT_TRUE(w.transcript_has(kLeaves));
        EXPECT_EQ(w.questions(), 1u);
        if (yes) {
            // Both checks are needed: a job that never ran would also stand at 0, while the step
            // count shows that it moved and came back.
            EXPECT_GT(w.sim->axis(AXIS_X).steps, 0) << "the job ran";
            EXPECT_NEAR(w.sim->coordinate_mm(AXIS_X), 0, 1e-9) << "and returned home";
        } else {
            EXPECT_EQ(w.port_writes(), 0u) << "nothing written to the port at all";
            EXPECT_FALSE(w.state().job_running);
        }
        EXPECT_FALSE(w.state().stop_flag);
    }
}

TEST(JobPreflightTest, ADrawingOnTheTableAsksNothing) {
    WindowJobs w;
    w.form().name_files.set_text(kExamples + "/drawing.dxf");
    w.form().B_risov.operator_click();
    EXPECT_EQ(w.questions(), 0u);
    // Guards the check above, which would also hold if the click had started no job.
    EXPECT_GT(w.sim->axis(AXIS_X).steps, 0);
}

// The console asks the same question before a job that leaves the table; its count moves no
// clock, so a job on the table makes the same accesses at the same times as one started unchecked.
TEST(JobPreflightTest, TheConsoleAsksTheSameQuestionAndLeavesItsClockAlone) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "ДА" : "НЕТ");
        WindowJobs w;
        w.app.job_checks = JobChecks::table_question;
        w.state().table_x = 150;
        w.form().name_files.set_text(w.off_table_drawing());
        w.host.queue_answer(yes);
        w.form().B_risov.operator_click();
        EXPECT_TRUE(w.transcript_has(kLeaves));
        EXPECT_EQ(w.questions(), 1u);
        if (yes) {
            EXPECT_GT(w.sim->axis(AXIS_X).steps, 0) << "the job ran";
        } else {
            EXPECT_EQ(w.port_writes(), 0u) << "nothing written to the port at all";
        }
        EXPECT_FALSE(w.state().job_running);
    }
    // Each call builds its own WindowJobs, so both runs start from the same state. The time of
    // each access is part of the text, so a count that moved the clock would show up even if the
    // accesses themselves were the same.
    const auto accesses = [](JobChecks checks) {
        WindowJobs w;
        w.app.job_checks = checks;
        w.form().name_files.set_text(kExamples + "/drawing.dxf");
        w.form().B_risov.operator_click();
        std::ostringstream log;
        for (const RecordedAccess& a : w.sim->accesses()) {
            log << a.time_ns << (a.write ? " W " : " R ") << int{a.address} << " " << int{a.value}
                << "\n";
        }
        EXPECT_EQ(w.questions(), 0u);
        return log.str();
    };
    const std::string unchecked = accesses(JobChecks::none);
    // The size is in characters of the log; it keeps two empty logs from passing as equal.
    EXPECT_GT(unchecked.size(), 1000u);
    EXPECT_EQ(accesses(JobChecks::table_question), unchecked);
}

// Each part of what the estimate counts from, changed after the preview, makes the preview's
// estimate another job's; put back, the estimate is the job's again.
TEST(JobPreflightTest, ThePreviewsEstimateIsTakenWhileNothingHasChanged) {
    WindowJobs w;
    TempFolder files;
    const std::string path =
        files.write("two.dxf", dxf_lines(dxf_line("0", "0", "10", "0"))).string();
    w.form().name_files.set_text(path);
    w.form().Call_V_render.operator_click();
    // The preview's estimate is counted apart from the click; asked for too early, it might not be
    // finished and taken() would say false for the wrong reason.
    w.app.preview_estimate.wait();
    // Builds the key anew from the state as it is now and asks whether the finished estimate
    // carries that same key. Nothing is counted here.
    const auto taken = [&w](EstimatedJob job) {
        return w.app.preview_estimate
            .finished_for(EstimateRun(w.app, job, default_counting_costs(w.host.frequency())).key())
            .has_value();
    };
    // Must hold before the loop, or every "not taken" below would pass without showing anything.
    ASSERT_TRUE(taken(EstimatedJob::draw));
    EXPECT_FALSE(taken(EstimatedJob::drill));

    struct Change {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    MainForm& f = w.form();
    MachineState& s = w.state();
    GerberInterpreter& gbr = w.app.gerber;
    // Each undo has to restore the exact value the preview saw, such as speed "2" or phase 1,
    // because the next row starts from it.
    const Change changes[] = {
        {"a job speed", [&f] { f.e_sped.set_text("7"); }, [&f] { f.e_sped.set_text("2"); }},
        {"a settings box", [&f] { f.CheckBox16.set_checked(true); },
         [&f] { f.CheckBox16.set_checked(false); }},
        {"a control hidden", [&f] { f.CB_3d_dxf.set_visible(false); },
         [&f] { f.CB_3d_dxf.set_visible(true); }},
        {"a control of the work table window",
         [&w] { w.app.forms.Rab_stol.Button2.set_enabled(false); },
         [&w] { w.app.forms.Rab_stol.Button2.set_enabled(true); }},
        {"the position", [&s] { s.pos_x = 1; }, [&s] { s.pos_x = 0; }},
        {"the backlash", [&s] { s.backlash_mm[AXIS_Y] = 0.2; },
         [&s] { s.backlash_mm[AXIS_Y] = 0; }},
        {"a motor's phase", [&s] { s.phase_index[AXIS_Z] = 3; },
         [&s] { s.phase_index[AXIS_Z] = 1; }},
        {"an aperture", [&gbr] { gbr.aperture_table[10][2] = 0.5; },
         [&gbr] { gbr.aperture_table[10][2] = 0; }},
        {"the interpreter's coordinates", [&gbr] { gbr.gbr_x = 12; }, [&gbr] { gbr.gbr_x = 0; }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_FALSE(taken(EstimatedJob::draw)) << c.what;
        c.undo();
        EXPECT_TRUE(taken(EstimatedJob::draw)) << c.what << " put back";
    }
    // The path stays the same and "20" is as long as "10", so neither the name nor the size of the
    // file tells the two apart. This change comes last as it is not undone.
    files.write("two.dxf", dxf_lines(dxf_line("0", "0", "20", "0")));
    EXPECT_FALSE(taken(EstimatedJob::draw)) << "the file";
}

// A job file rewritten after its preview, so that the job now leaves the table: the preview's
// estimate no longer says what the job does, and the job's start counts it anew and asks.
TEST(JobPreflightTest, AFileChangedSinceItsPreviewIsCountedAnew) {
    struct Case {
        const char* name;
        const char* file;
        std::string on_table;
        std::string off_table;
    };
    // The format gives three whole and two decimal digits in mm, so X3000 is 30 mm, on the table
    // of 150, and X41250 is 412.5 mm, off it.
    const std::string gerber_head = "%FSLAX32Y32*%\n%MOMM*%\n%ADD10C,0.30*%\nG54D10*\n";
    const Case cases[] = {
        {"DXF", "job.dxf", dxf_lines(dxf_line("0", "0", "5", "5")),
         dxf_lines(dxf_line("0", "0", "412.5", "5"))},
        {"Gerber", "job.gbr", gerber_head + "X1000Y1000D02*\nX3000Y1000D01*\nM02*\n",
         gerber_head + "X1000Y1000D02*\nX41250Y1000D01*\nM02*\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowJobs w;
        w.state().table_x = 150;
        TempFolder files;
        const std::string path = files.write(c.file, c.on_table).string();
        // Made a std::string so that the text is compared and not the pointers.
        if (c.name == std::string("DXF")) {
            w.form().name_files.set_text(path);
            w.form().Call_V_render.operator_click();
        } else {
            w.form().PageControl2.set_active_page(PAGE_GERBER);
            w.form().OpenFile.file_name = path;
            w.form().BitBtn2.operator_click();
            w.form().Button10.operator_click();
        }
        // The count of the old contents must be over before the file is rewritten; otherwise there
        // would be no outdated estimate for the job's start to turn down.
        w.app.preview_estimate.wait();
        files.write(c.file, c.off_table);
        w.host.queue_answer(false);
        w.form().B_risov.operator_click();
        EXPECT_EQ(w.questions(), 1u) << "the table question";
        EXPECT_EQ(w.port_writes(), 0u) << "asked before any step";
    }
}

// The seconds of a time as the progress writes it: "1 ч 2 мин", "12 мин 5 с", "45 с".
double seconds_in(const std::string& text) {
    std::istringstream words(text);
    double seconds = 0;
    double number = 0;
    std::string unit;
    while (words >> number >> unit) {
        seconds += number * (unit.rfind("ч", 0) == 0 ? 3600 : unit.rfind("мин", 0) == 0 ? 60 : 1);
    }
    return seconds;
}

// What the refresh showed while the job ran: the job panel and the work table window's caption.
struct Shown {
    std::string panel;
    std::string caption;
};

TEST(JobPreflightTest, TheProgressShowsWhileTheJobRunsAndGoesAtItsEnd) {
    WindowJobs w;
    w.form().name_files.set_text(kExamples + "/drawing.dxf");
    const JobEstimate e =
        estimate_job(w.app, EstimatedJob::draw, default_counting_costs(w.host.frequency()));
    std::vector<Shown> shown;
    const auto refresh = w.form().Timer4.on_timer;
    // Wraps the form's own handler and calls it first, so each record holds what that refresh has
    // just written. Refreshes outside the job are skipped, as their caption carries no progress.
    w.form().Timer4.on_timer = [&] {
        refresh();
        if (w.state().job_running) {
            shown.push_back({w.form().StatusBar1.panel(kJobStatusPanel), w.app.table.caption()});
        }
    };
    w.form().B_risov.operator_click();
    ASSERT_GT(shown.size(), 10u);
    EXPECT_EQ(shown.front().caption.rfind("Рабочий стол 2 — Прошло 0 с, осталось ", 0), 0u)
        << shown.front().caption;
    EXPECT_EQ(shown.front().panel, "0 %");
    // Midway: the time passed and the time left add up to the estimate's time, each rounded to
    // the second.
    const std::string& middle = shown[shown.size() / 2].caption;
    const std::string passed_word = "Прошло ";
    const std::string left_word = ", осталось ";
    const std::size_t passed_at = middle.find(passed_word) + passed_word.size();
    const std::size_t left_at = middle.find(left_word);
    // The last ", " stands before the percentage, so searching from the end finds where the time
    // left stops.
    const std::size_t share_at = middle.rfind(", ");
    ASSERT_NE(left_at, std::string::npos) << middle;
    const std::string passed = middle.substr(passed_at, left_at - passed_at);
    const std::string left =
        middle.substr(left_at + left_word.size(), share_at - left_at - left_word.size());
    EXPECT_NEAR(seconds_in(passed) + seconds_in(left), e.time_s, 1.5) << middle;
    // Starts below 0 so that a first "0 %" passes; after the loop it holds the last percentage
    // shown.
    int percent_before = -1;
    for (const Shown& s : shown) {
        // stoi stops at the space, so "34 %" reads as 34.
        const int percent = std::stoi(s.panel);
        EXPECT_GE(percent, percent_before) << s.caption;
        EXPECT_LT(percent, 100);
        EXPECT_NE(s.caption.find(", " + s.panel), std::string::npos) << s.caption;
        percent_before = percent;
    }
    EXPECT_GT(percent_before, 90);
    EXPECT_EQ(w.app.table.caption(), "Рабочий стол 2") << "cleared at the end";
    EXPECT_EQ(w.form().StatusBar1.panel(kJobStatusPanel).rfind("готово ", 0), 0u);
}

TEST(JobPreflightTest, TheProgressInWords) {
    JobEstimate e;
    e.time_s = 750;
    e.steps = {600, 400, 0};
    // Each pair is steps made and the seconds they take. 300 steps lie halfway between 100 and
    // 500, so 10 + 490 / 2 = 255 s are done: 495 s are left, and 255 / 750 is 34 %. The share goes
    // by time, as by steps it would be 30 %, and the time passed is shown as given, here 300 s. 50
    // steps make 5 s, or 0.67 %, shown as 0 %. At all 1000 steps nothing is left, yet the text
    // stops at 99 %.
    e.progress = {{100, 10}, {500, 500}};
    const struct {
        double elapsed_s;
        bool estimated;
        std::int64_t steps;
        const char* text;
    } cases[] = {
        {65, false, 0, "Прошло 1 мин 5 с"},
        {0, true, 0, "Прошло 0 с, осталось 12 мин 30 с, 0 %"},
        {5, true, 50, "Прошло 5 с, осталось 12 мин 25 с, 0 %"},
        {300, true, 300, "Прошло 5 мин 0 с, осталось 8 мин 15 с, 34 %"},
        {700, true, 1000, "Прошло 11 мин 40 с, осталось 0 с, 99 %"},
    };
    for (const auto& c : cases) {
        // Without an estimate the pointer is null, and the text then has only the time passed.
        EXPECT_EQ(progress_text(c.elapsed_s, c.estimated ? &e : nullptr, c.steps), c.text);
    }
}

}  // namespace
}  // namespace mirtak
