// The estimate against the job itself: each example job counted on the estimate's own machine,
// then run on the simulated machine on the virtual clock. The estimate must have made no access to
// the operator's port, and must give the steps the simulated motors made and the run's time.

#include "app/estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "app_fixture.h"
#include "port/lpt_constants.h"
#include "support/dxf_text.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

// The program with a slower gearing than the fixture's, so the example jobs run in little time,
// and with the table question off unless a test asks for it.
class EstimateApp : public AppFixture {
  public:
    explicit EstimateApp(bool watch_table = false) : AppFixture(setup(watch_table)) {
        form().PageControl1.set_active_page(PAGE_PROGRAM);
    }

    void dxf_job(const std::string& path, bool drill) {
        form().PageControl2.set_active_page(PAGE_DXF);
        form().Programs.operator_choose(drill ? 1 : 0);
        form().name_files.set_text(path);
    }
    void gerber_job(const std::string& path) {
        form().PageControl2.set_active_page(PAGE_GERBER);
        form().OpenFile.file_name = path;
        form().BitBtn2.operator_click();
    }

    // The estimate, with the operator's port failing the test at any access meanwhile.
    JobEstimate estimate(EstimatedJob job) {
        TLptPortConnection& port = *machine().port_connection;
        port.set_access_listener(
            [](const PortAccess&) { ADD_FAILURE() << "the estimate accessed the port"; });
        const std::size_t accesses = sim->accesses().size();
        JobEstimate e = estimate_job(app, job, default_counting_costs(host.frequency()));
        EXPECT_EQ(sim->accesses().size(), accesses);
        port.set_access_listener([this](const PortAccess&) { host.charge_port_access(); });
        return e;
    }

    // The job run on the simulated machine; its time in seconds of the virtual clock.
    double run(EstimatedJob job) {
        const std::int64_t start = host.now();
        (job == EstimatedJob::draw ? form().B_risov : form().B_drill).operator_click();
        return static_cast<double>(host.now() - start) / static_cast<double>(host.frequency());
    }

  private:
    static AppSetup setup(bool watch_table) {
        AppSetup s;
        s.steps_x = s.steps_y = s.steps_z = 40;
        s.watch_table = watch_table;
        return s;
    }
};

const std::string kExamples = MIRTAK_EXAMPLES;

TEST(EstimateTest, EachExampleJobTakesTheEstimatedTimeAndSteps) {
    struct Case {
        const char* file;
        bool gerber;
        EstimatedJob job;
        std::int64_t holes;
    };
    const Case cases[] = {
        {"drawing.dxf", false, EstimatedJob::draw, 0},
        {"holes.dxf", false, EstimatedJob::drill, 5},
        {"board.gbr", true, EstimatedJob::draw, 0},
        {"board.drl", true, EstimatedJob::drill, 4},
    };
    // Without backlash, and with a take-up of some steps on every reversal of each axis.
    for (const Case& c : cases) {
        for (const bool backlash : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (backlash ? ", backlash" : ""));
            EstimateApp app;
            if (backlash) {
                app.state().backlash_mm = {0.5, 0.25, 0.1};
            }
            const std::string path = kExamples + "/" + c.file;
            if (c.gerber) {
                app.gerber_job(path);
            } else {
                app.dxf_job(path, c.job == EstimatedJob::drill);
            }
            const JobEstimate e = app.estimate(c.job);
            EXPECT_EQ(e.error, "");
            EXPECT_FALSE(e.first_exit);
            EXPECT_EQ(e.holes, c.holes);
            EXPECT_EQ(e.questions, 0);
            EXPECT_EQ(e.work_mm > 0, c.job == EstimatedJob::draw) << "a drill works only in Z";
            EXPECT_GT(e.travel_mm, 0);
            EXPECT_GT(e.lifts, 0);

            const double run_s = app.run(c.job);
            // The counting executor charges each step's pumps and port accesses as the virtual
            // clock does: only the odd pump outside the steps is not in the estimate.
            EXPECT_NEAR(e.time_s, run_s, run_s * 1e-4);
            for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
                EXPECT_EQ(e.steps[axis], app.sim->axis(axis).steps) << "axis " << axis;
            }
        }
    }
}

// The time the simulated machine's spindle ran: from each data byte with bit 7 to the next without
// it, on the recorded accesses' clock.
double decoded_spindle_s(AppFixture& app) {
    std::int64_t on_ticks = 0;
    std::optional<std::int64_t> since;
    for (const RecordedAccess& a : app.sim->accesses()) {
        if (!a.write || a.address != (LPT_SEL_2 | LPT_DATA)) {
            continue;
        }
        const bool on = (a.value & 0x80) != 0;
        if (on && !since) {
            since = a.time_ns;
        } else if (!on && since) {
            on_ticks += a.time_ns - *since;
            since.reset();
        }
    }
    EXPECT_FALSE(since) << "the job leaves the spindle off";
    return static_cast<double>(on_ticks) / static_cast<double>(app.host.frequency());
}

// A preview's estimate that a newer one cancels ends as a stopped job does, on the estimate's own
// machine, which has no port: its job's end, with the switch check on, raises the tool and reads
// nothing from a port.
TEST(EstimateTest, ACancelledEstimateEndsAsAStoppedJobWithoutAPort) {
    for (const bool drill : {false, true}) {
        SCOPED_TRACE(drill ? "drilling" : "drawing");
        EstimateApp app;
        app.form().CheckBox18.set_checked(true);
        app.dxf_job(kExamples + (drill ? "/holes.dxf" : "/drawing.dxf"), drill);
        EstimateRun run(app.app, drill ? EstimatedJob::drill : EstimatedJob::draw,
                        default_counting_costs(app.host.frequency()));
        run.cancel();
        const JobEstimate e = run.run();
        EXPECT_EQ(e.holes, 0);
    }
}

TEST(EstimateTest, TheSpindleTimeIsTheTimeTheMachinesSpindleRan) {
    struct Case {
        const char* file;
        EstimatedJob job;
    };
    const Case cases[] = {
        {"drawing.dxf", EstimatedJob::draw},
        {"holes.dxf", EstimatedJob::drill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EstimateApp app;
        app.dxf_job(kExamples + "/" + c.file, c.job == EstimatedJob::drill);
        // The spindle on and off with the tool.
        app.form().CheckBox11.set_checked(true);
        const JobEstimate e = app.estimate(c.job);
        app.sim->clear_accesses();
        app.run(c.job);
        const double ran_s = decoded_spindle_s(app);
        EXPECT_GT(ran_s, 0);
        EXPECT_LT(e.spindle_s, e.time_s);
        EXPECT_NEAR(e.spindle_s, ran_s, ran_s * 1e-4);
    }
}

TEST(EstimateTest, TheDrawingsLengthsLiftsAndExtent) {
    EstimateApp app;
    TempFolder files;
    // Two squares' sides apart: 10 mm drawn, 20 mm off to the next line, 10 mm drawn, back home.
    const std::string drawing =
        dxf_lines(dxf_line("0", "0", "10", "0") + dxf_line("10", "20", "10", "30"));
    app.dxf_job(files.write("two.dxf", drawing).string(), false);
    const JobEstimate e = app.estimate(EstimatedJob::draw);
    EXPECT_NEAR(e.work_mm, 20, 1e-9);
    EXPECT_NEAR(e.travel_mm, 20 + 10 * std::sqrt(10.0), 1e-9);
    EXPECT_EQ(e.plunges, 1) << "the pen stands at Z 0 at the start";
    EXPECT_EQ(e.lifts, 2) << "between the lines and before the return";
    EXPECT_EQ(e.holes, 0);
    EXPECT_NEAR(e.low[AXIS_X], 0, 1e-9);
    EXPECT_NEAR(e.high[AXIS_X], 10, 1e-9);
    EXPECT_NEAR(e.high[AXIS_Y], 30, 1e-9);
    EXPECT_NEAR(e.low[AXIS_Z], 0, 1e-9);
    EXPECT_NEAR(e.high[AXIS_Z], 1, 1e-9);
    EXPECT_DOUBLE_EQ(e.table[AXIS_X], 150);
    EXPECT_DOUBLE_EQ(e.table[AXIS_Z], 50);
}

TEST(EstimateTest, ADrawingOffTheTableIsToldWithItsLineBeforeAnyStep) {
    struct Case {
        const char* name;
        std::string x2;
        std::string y2;
        int axis;
        double value;
    };
    const Case cases[] = {
        {"beyond X", "412.5", "5", AXIS_X, 412.5},
        {"beyond Y", "5", "151", AXIS_Y, 151},
        {"below X 0", "-2", "5", AXIS_X, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EstimateApp app(true);
        TempFolder files;
        // The second LINE's name stands on line 18 of the file.
        const std::string drawing =
            dxf_lines(dxf_line("0", "0", "5", "5") + dxf_line("5", "5", c.x2, c.y2));
        app.dxf_job(files.write("out.dxf", drawing).string(), false);
        const JobEstimate e = app.estimate(EstimatedJob::draw);
        ASSERT_TRUE(e.first_exit);
        EXPECT_EQ(e.first_exit->line, 18u);
        EXPECT_EQ(e.first_exit->axis, c.axis);
        EXPECT_DOUBLE_EQ(e.first_exit->value, c.value);
        EXPECT_EQ(e.questions, c.value > 0 ? 1 : 0) << "the table question, answered yes";
        EXPECT_TRUE(app.sim->accesses().empty());
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            EXPECT_EQ(app.sim->axis(axis).steps, 0);
        }
        EXPECT_DOUBLE_EQ(app.state().pos_x, 0) << "the operator's machine did not move";
    }
}

TEST(EstimateTest, QuestionsAreCountedAndTheJobGoesOn) {
    EstimateApp app;
    app.gerber_job(kExamples + "/board.gbr");
    const JobEstimate quiet = app.estimate(EstimatedJob::draw);
    app.form().CheckBox15.set_checked(true);
    const JobEstimate asked = app.estimate(EstimatedJob::draw);
    EXPECT_GT(asked.questions, 0) << "each aperture change";
    EXPECT_EQ(asked.steps[AXIS_X], quiet.steps[AXIS_X]);
    EXPECT_EQ(asked.time_s, quiet.time_s);
    EXPECT_FALSE(app.state().job_running);
}

TEST(EstimateTest, AnErrorInTheJobsEditsIsTold) {
    EstimateApp app;
    app.dxf_job(kExamples + "/drawing.dxf", false);
    app.form().e_sped.set_text("x");
    const JobEstimate e = app.estimate(EstimatedJob::draw);
    EXPECT_NE(e.error, "");
    EXPECT_EQ(e.steps[AXIS_X], 0);
}

}  // namespace
}  // namespace mirtak
