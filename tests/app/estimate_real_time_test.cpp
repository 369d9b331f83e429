// The estimate against a run of the same job on the real clock, on the simulated machine.
//
// A run on the real clock is late whenever the machine is busy with something else, and that
// lateness is the machine's, not the estimate's. Each side of the 1 % band is therefore judged on
// the figure that a busy machine can only move away from it: the run as measured can only be
// longer than the pacing asks, so it must not fall short of the estimate by more than 1 %; and
// the run less every overshoot of a pacing wait past its deadline can only be shorter (a wait's
// deadline counts from the previous wait's start, so a step that comes late is partly made up by
// the next, and an overshoot counts more than the delay it leaves), so it must not exceed the
// estimate by more than 1 %. On a quiet machine both figures are the pacing's own time.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_startup.h"
#include "app/estimate.h"
#include "app/wiring.h"
#include "core/headless_host.h"
#include "port/channel_factory.h"
#include "support/dxf_text.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

// The headless host on the steady clock, adding up how late each pacing wait of the run ends.
class PacedHost : public HeadlessHost {
  public:
    PacedHost() : HeadlessHost(HeadlessHostOptions{true}) {}

    void pump_until(std::int64_t deadline) override {
        HeadlessHost::pump_until(deadline);
        // A deadline from before the run (the first step after a pause) is no wait at all.
        if (deadline >= run_start) {
            lateness += std::max<std::int64_t>(0, now() - deadline);
        }
    }

    std::int64_t run_start = INT64_MAX;
    std::int64_t lateness = 0;
};

// The program with 40 steps per mm and a 150 x 150 x 50 mm table, stepping inline on the real
// clock, at speeds that make a drawing of a few mm take a second or two.
class RealTimeApp {
  public:
    RealTimeApp()
        : app(forms, host, write_cfg(),
              [] { return std::make_unique<TLptPortConnection>(make_simulated_channel()); }) {
        wire_controls(app);
        FormCreate(app);
        MainForm& f = app.machine.form;
        f.PageControl1.set_active_page(PAGE_PROGRAM);
        f.PageControl2.set_active_page(PAGE_DXF);
        f.Programs.operator_choose(0);
        f.e_sped.set_text("10");
        f.e_sped2.set_text("25");
        f.e_sped_dow.set_text("10");
        f.e_sped_up.set_text("10");
    }

  private:
    std::filesystem::path write_cfg() {
        dir.write("cfg.ini",
                  "[SOME]\nitx=40\nity=40\nitz=40\nx_gab=150\ny_gab=150\nz_gab=50\ngab=0\n");
        return dir.path();
    }

  public:
    TempFolder dir;
    Forms forms;
    PacedHost host;
    App app;
};

TEST(EstimateRealTimeTest, AShortDrawingTakesTheEstimatedTimeOnTheRealClock) {
    RealTimeApp f;
    // A square's two sides and a diagonal: the pen down, lifts, travel and the way home.
    const std::string drawing = dxf_lines(
        dxf_line("0", "0", "4", "0") + dxf_line("4", "0", "4", "3") + dxf_line("6", "6", "9", "2"));
    f.app.machine.form.name_files.set_text(f.dir.write("short.dxf", drawing).string());
    const JobEstimate e =
        estimate_job(f.app, EstimatedJob::draw, default_counting_costs(f.host.frequency()));
    ASSERT_EQ(e.error, "");
    ASSERT_GT(e.time_s, 0.5) << "long enough for a 1 % band to mean something";
    ASSERT_LT(e.time_s, 4) << "short enough for a test";

    f.host.run_start = f.host.now();
    f.app.machine.form.B_risov.operator_click();
    const std::int64_t ran = f.host.now() - f.host.run_start;
    const double freq = static_cast<double>(f.host.frequency());
    const double measured_s = static_cast<double>(ran) / freq;
    const double paced_s = static_cast<double>(ran - f.host.lateness) / freq;
    EXPECT_GE(measured_s, e.time_s * 0.99) << "the pacing never runs early";
    EXPECT_LE(paced_s, e.time_s * 1.01)
        << "measured " << measured_s << " s, late by " << f.host.lateness / freq << " s";
}

}  // namespace
}  // namespace mirtak
