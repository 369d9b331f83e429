// The estimate in the preview window's caption: counted on a thread of its own after a preview,
// put into the caption by the refresh, with no access to the operator's port meanwhile.

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <thread>

#include "app/estimate.h"
#include "app/estimate_caption.h"
#include "app_fixture.h"
#include "support/comma_locale.h"
#include "support/dxf_text.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

const std::string kExamples = MIRTAK_EXAMPLES;

// The numbers of the caption in the locale's form: the comma locale for the whole test.
class CommaNumbers {
  public:
    // The locale belongs to the whole process, so it must be put back before other tests format
    // numbers.
    CommaNumbers() { std::setlocale(LC_NUMERIC, kCommaLocale); }
    ~CommaNumbers() { std::setlocale(LC_NUMERIC, "C"); }
    // A copy would reset the locale when destroyed, while the first object still relies on it.
    CommaNumbers(const CommaNumbers&) = delete;
    CommaNumbers& operator=(const CommaNumbers&) = delete;
};

// CommaNumbers comes first among the bases, so the comma locale is set before the fixture is built
// and is reset only after the fixture is gone.
class PreviewedApp : private CommaNumbers, public AppFixture {
  public:
    PreviewedApp() {
        form().PageControl1.set_active_page(PAGE_PROGRAM);
        form().PageControl2.set_active_page(PAGE_DXF);
        form().Programs.operator_choose(0);
        // The refresh reads the port on the interface thread; nothing else may touch it.
        machine().port_connection->set_access_listener([this](const PortAccess&) {
            EXPECT_EQ(std::this_thread::get_id(), interface_thread_)
                << "the estimate accessed the port";
            host.charge_port_access();
        });
    }

    // "Просмотр" on the DXF tab for `path`; the caption once the estimate is counted and the
    // refresh has come.
    std::string preview(const std::string& path) {
        form().name_files.set_text(path);
        form().Call_V_render.operator_click();
        // This holds even when the count has already finished, because only the refresh puts the
        // result into the caption.
        EXPECT_EQ(app.forms.Form2.caption, kPreviewCaption) << "nothing shown before the count";
        app.preview_estimate.wait();
        // The refresh is called by hand after the wait, so the test does not depend on how fast
        // the counting thread runs.
        form().Timer4.on_timer();
        return app.forms.Form2.caption;
    }

    // Counts the same drawing again on the calling thread, giving the expected caption without
    // fixed figures in the tests.
    std::string direct_caption() {
        return preview_caption(
            estimate_job(app, EstimatedJob::draw, default_counting_costs(host.frequency())),
            EstimatedJob::draw);
    }

  private:
    // Set before the constructor's body runs, so the listener installed there already has a thread
    // to compare with.
    std::thread::id interface_thread_ = std::this_thread::get_id();
};

TEST(PreviewEstimateTest, APreviewedDrawingShowsItsTimeAndLengthInTheCaption) {
    PreviewedApp app;
    const std::string caption = app.preview(kExamples + "/drawing.dxf");
    EXPECT_EQ(caption, app.direct_caption());
    EXPECT_EQ(caption.rfind("Просмотр файла — ", 0), 0u) << caption;
    // The caption names an exit from the table with this word, so its absence means that the
    // drawing fits.
    EXPECT_EQ(caption.find("Выход"), std::string::npos) << caption;
    EXPECT_EQ(app.sim->axis(AXIS_X).steps, 0) << "the operator's machine did not move";
    app.form().Timer4.on_timer();
    EXPECT_EQ(app.app.forms.Form2.caption, caption) << "the refresh keeps the estimate shown";
}

TEST(PreviewEstimateTest, ADrawingOffTheTableSaysWhereInTheCaption) {
    PreviewedApp app;
    TempFolder files;
    // The second LINE's name stands on line 18 of the file.
    const std::string drawing =
        dxf_lines(dxf_line("0", "0", "5", "5") + dxf_line("5", "5", "412.5", "5"));
    const std::string caption = app.preview(files.write("out.dxf", drawing).string());
    // The second line ends at X 412.5, beyond the table, and the comma locale writes it as 412,5.
    EXPECT_NE(caption.find(" — Выход за пределы стола: строка 18, X=412,5"), std::string::npos)
        << caption;
    EXPECT_EQ(app.state().pos_x, 0);
}

TEST(PreviewEstimateTest, ANewerPreviewTakesThePlaceOfAnOlderOne) {
    PreviewedApp app;
    TempFolder files;
    const std::string far =
        files.write("far.dxf", dxf_lines(dxf_line("0", "0", "412.5", "5"))).string();
    app.form().name_files.set_text(far);
    // The first preview is deliberately not waited for, so the second one may start while it is
    // still being counted. Its drawing leaves the table, which would make its caption easy to tell
    // apart.
    app.form().Call_V_render.operator_click();
    const std::string caption = app.preview(kExamples + "/drawing.dxf");
    EXPECT_EQ(caption, app.direct_caption());
    app.form().Timer4.on_timer();
    EXPECT_EQ(app.app.forms.Form2.caption, caption) << "the older count is never shown";
}

TEST(PreviewEstimateTest, TheTimeInTheCaptionsForm) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0 с"},           {44.6, "45 с"},      {60, "1 мин 0 с"},
        {750, "12 мин 30 с"}, {3600, "1 ч 0 мин"}, {7530.4, "2 ч 5 мин"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(duration_text(c.seconds), c.text) << c.seconds;
    }
}

// Drawing shows the working length, 3200 mm as 3,2 м, while drilling shows the number of holes
// instead. Spindle time is left out when it is as short as 0.4 s, and also when the exit from the
// table has to be reported, even if it is 605 s.
TEST(PreviewEstimateTest, TheCaptionGivesTheSpindleTimeWhereItHasRoom) {
    // No fixture is built here, so the test sets the comma locale itself.
    const CommaNumbers comma;
    const auto estimate = [](double spindle_s, bool leaves) {
        JobEstimate e;
        e.time_s = 750;
        e.work_mm = 3200;
        e.holes = 4;
        e.spindle_s = spindle_s;
        if (leaves) {
            // The line number, axis and coordinate that the caption repeats as "строка 1234,
            // X=412,5".
            e.first_exit = TableExit{1234, AXIS_X, 412.5};
        }
        return e;
    };
    const struct {
        double spindle_s;
        bool leaves;
        EstimatedJob job;
        const char* caption;
    } cases[] = {
        {605, false, EstimatedJob::draw,
         "Просмотр файла — 12 мин 30 с, 3,2 м, шпиндель 10 мин 5 с"},
        {30, false, EstimatedJob::drill,
         "Просмотр файла — 12 мин 30 с, отверстий: 4, шпиндель 30 с"},
        {0.4, false, EstimatedJob::draw, "Просмотр файла — 12 мин 30 с, 3,2 м"},
        {605, true, EstimatedJob::draw,
         "Просмотр файла — 12 мин 30 с, 3,2 м — Выход за пределы стола: строка 1234, X=412,5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preview_caption(estimate(c.spindle_s, c.leaves), c.job), c.caption);
    }
}

}  // namespace
}  // namespace mirtak
