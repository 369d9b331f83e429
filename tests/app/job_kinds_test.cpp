#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "app/estimate.h"
#include "app/job_kinds.h"
#include "app_fixture.h"
#include "core/config.h"
#include "core/moves.h"
#include "support/dxf_text.h"

namespace mirtak {
namespace {

// Whether the file dialog's filter ("caption|*.a *.b|") shows a file of that name.
bool filter_shows(const std::string& filter, const std::string& name) {
    const std::size_t from = filter.find('|') + 1;
    const std::string patterns = filter.substr(from, filter.find('|', from) - from);
    std::size_t at = 0;
    while (at < patterns.size()) {
        std::size_t end = patterns.find_first_of(" ;", at);
        if (end == std::string::npos) {
            end = patterns.size();
        }
        const std::string ending = patterns.substr(at + 1, end - at - 1);
        if (patterns.compare(at, 1, "*") == 0 && name.ends_with(ending)) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

TEST(JobKindsTest, EveryFilePageHasOneRowAndEveryKindItsJob) {
    const MainForm f;
    const JobKinds kinds = standard_job_kinds();
    std::vector<int> pages;
    for (const JobPage& page : kinds.pages) {
        pages.push_back(page_index(page, f));
        EXPECT_TRUE(page.preview) << pages.back();
        EXPECT_FALSE(page.kinds.empty()) << pages.back();
        for (const JobKind& kind : page.kinds) {
            EXPECT_TRUE(kind.run) << kind.name;
        }
    }
    std::sort(pages.begin(), pages.end());
    std::vector<int> all(f.PageControl2.pages().size());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(pages, all) << "each page of PageControl2 once, no row off it";
}

// The importer's kinds of file and the job kinds are two tables: each kind of file the importer
// writes is imported on one page, and the file it writes is one that page's file dialog shows and
// that the page's kind of job for it takes.
TEST(JobKindsTest, AnImportedFileIsShownAndTakenByItsPage) {
    const MainForm f;
    const JobKinds kinds = standard_job_kinds();
    struct Case {
        FileKind kind;
        int page;
        const char* job;
    };
    for (const Case& c : {Case{FileKind::drawing, PAGE_DXF, "DXF drawing"},
                          Case{FileKind::gerber, PAGE_GERBER, "Gerber"},
                          Case{FileKind::drill, PAGE_GERBER, "drill file"}}) {
        const std::string written = std::string("board") + file_kind_row(c.kind).extension;
        int importing = 0;
        for (const JobPage& page : kinds.pages) {
            if (std::find(page.imports.begin(), page.imports.end(), c.kind) == page.imports.end()) {
                continue;
            }
            ++importing;
            EXPECT_EQ(page_index(page, f), c.page) << written;
            const JobKind* naming = kind_naming(page, written);
            const JobKind& taking = naming != nullptr ? *naming : page.kinds.front();
            EXPECT_EQ(taking.name, c.job) << written;
            EXPECT_TRUE(filter_shows(taking.filter, written)) << written << ": " << taking.filter;
        }
        EXPECT_EQ(importing, 1) << written;
    }
}

// A row added to the table is what the file button, the job buttons and the estimate look up,
// with no word changed in them. The form has two file pages, so the added page takes the Gerber
// tab's place here, as a new page takes a place of its own.
TEST(JobKindsTest, APageAddedToTheTableIsWhatTheHandlersLookUp) {
    AppSetup setup;
    setup.steps_x = setup.steps_y = setup.steps_z = 100;
    setup.watch_table = false;
    AppFixture app(setup);
    MainForm& f = app.form();
    TempFolder files;

    struct Run {
        const App* app;
        double x, y;
        bool job_running;
    };
    std::vector<Run> runs;
    int taken = 0;
    int previewed = 0;
    const JobPage engraving{
        .file = &MainForm::Edit15,
        .imports = {},
        .choice_waits_for_job = false,
        .take_file = [&taken](App&) { ++taken; },
        .preview = [&previewed](App&) { ++previewed; },
        .kinds = {{.name = "engraving",
                   .button = EstimatedJob::draw,
                   .chosen = {},
                   .names_its_file = [](const std::string& path) { return path.ends_with(".eng"); },
                   .filter = "файлы гравировки|*.eng|",
                   .run =
                       [&runs](App& a) {
                           get_rejim(a.machine);
                           move_to_xy(a.machine, 7, 3, a.machine.state.rapid_speed);
                           const MachineState& s = a.machine.state;
                           runs.push_back({&a, s.pos_x, s.pos_y, s.job_running});
                       }}},
    };
    for (JobPage& page : app.app.job_kinds.pages) {
        if (page_index(page, f) == PAGE_GERBER) {
            page = engraving;
        }
    }
    f.PageControl2.set_active_page(PAGE_GERBER);
    f.Programs.operator_choose(1);

    f.OpenFile.file_name = files.write("plate.eng", "engraving\n").string();
    f.BitBtn2.operator_click();
    EXPECT_EQ(f.OpenFile.filter, "файлы гравировки|*.eng|")
        << "the page's one filter, whatever kind of program";
    EXPECT_EQ(f.Edit15.text(), f.OpenFile.file_name);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(previewed, 1);
    EXPECT_TRUE(f.B_risov.visible()) << "the button of the kind that takes the file";
    EXPECT_FALSE(f.B_drill.visible());

    f.B_risov.operator_click();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].app, &app.app);
    EXPECT_NEAR(runs[0].x, 7, 1e-9);
    EXPECT_NEAR(runs[0].y, 3, 1e-9);
    EXPECT_TRUE(runs[0].job_running);
    EXPECT_EQ(app.sim->axis(AXIS_X).reversals, 1) << "out to the plate's point and back to 0,0";
    EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_X), 0);
    EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_Y), 0);
    EXPECT_FALSE(app.state().job_running);

    const std::size_t writes = app.data_writes().size();
    f.B_drill.set_visible(true);
    f.B_drill.operator_click();
    EXPECT_EQ(app.data_writes().size(), writes) << "no kind of the page drills: nothing happens";
    EXPECT_EQ(runs.size(), 1u);

    const JobEstimate e =
        estimate_job(app.app, EstimatedJob::draw, default_counting_costs(app.host.frequency()));
    ASSERT_EQ(runs.size(), 2u) << "the estimate's copy takes the table along";
    EXPECT_NE(runs[1].app, &app.app);
    EXPECT_NEAR(e.high[AXIS_X], 7, 1e-9);
    EXPECT_NEAR(e.high[AXIS_Y], 3, 1e-9);
}

// The job a click starts is the kind of the page shown at the click, whose file was found there:
// "Сверлить" raises the tool first, pumping the events, and a tab changed meanwhile changes
// nothing.
TEST(JobKindsTest, TheKindIsTheOneOfThePageShownAtTheClick) {
    AppSetup setup;
    setup.steps_x = setup.steps_y = setup.steps_z = 100;
    setup.watch_table = false;
    AppFixture app(setup);
    MainForm& f = app.form();
    TempFolder files;
    f.Programs.operator_choose(1);
    f.CB_vozvrat.set_checked(false);
    f.name_files.set_text(files.write("holes.dxf", dxf_lines(dxf_point("3", "4"))).string());
    f.Edit15.set_text(files.write("board.drl", "T1\nX001000Y001000\n").string());
    app.host.schedule([&f] { f.PageControl2.set_active_page(PAGE_GERBER); },
                      app.host.now() + 100'000'000LL, true);
    f.B_drill.operator_click();
    EXPECT_EQ(f.PageControl2.active_page(), PAGE_GERBER) << "the tab did change during the raise";
    EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_X), 3) << "the DXF's hole, not the drill file's";
    EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_Y), 4);
}

}  // namespace
}  // namespace mirtak
