/*
 * Checks the report a job leaves in the status bar and the beep that goes with it. The duration
 * text is tested alone first; then whole jobs are run by clicking B_risov on the simulated
 * machine, where the host's clock read around the click gives the expected time. A job that is
 * stopped or fails must leave the panel empty and add no beep.
 */
#include "app/job_status.h"

#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "support/dxf_text.h"

namespace mirtak {
namespace {

TEST(JobDurationTextTest, WholeSecondsAsMinutesAndHours) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},       {0.4, "0:00"},       {2.5, "0:02"},     {3.5, "0:04"},
        {59.5, "1:00"},    {61.4, "1:01"},      {3599.4, "59:59"}, {3600, "1:00:00"},
        {3661, "1:01:01"}, {36061, "10:01:01"}, {-1, "0:00"},
    };
    const std::int64_t frequency = 1'000'000'000;
    for (const auto& c : cases) {
        EXPECT_EQ(job_duration_text(static_cast<std::int64_t>(c.seconds * frequency), frequency),
                  c.text)
            << c.seconds;
    }
}

// A drawing job of one 20 mm line at 2 mm/s, on the simulated machine's virtual clock.
class FinishedJob : public AppFixture {
  public:
    FinishedJob() {
        form().PageControl1.set_active_page(PAGE_PROGRAM);
        form().Programs.operator_choose(0);
        form().name_files.set_text(
            files_.write("a.dxf", dxf_lines(dxf_line("0", "0", "20", "0"))).string());
    }
    const std::string& job_panel() { return form().StatusBar1.panel(kJobStatusPanel); }
    int beeps() const {
        int n = 0;
        for (const std::string& line : host.transcript()) {
            n += line == "beep" ? 1 : 0;
        }
        return n;
    }

  private:
    TempFolder files_;
};

TEST(JobStatusTest, AJobThatRanToItsEndSaysDoneWithItsTimeAndBeeps) {
    FinishedJob job;
    const std::int64_t before = job.host.now();
    ASSERT_TRUE(job.form().B_risov.operator_click());
    const std::int64_t after = job.host.now();
    // 20 mm at 2 mm/s, the pen's moves and the return to 0,0: well over ten seconds.
    EXPECT_GT(after - before, 10 * job.host.frequency());
    EXPECT_EQ(job.job_panel(), "готово " + job_duration_text(after - before, job.host.frequency()));
    EXPECT_EQ(job.beeps(), 1);
    EXPECT_EQ(job.host.transcript().back(), "beep");
}

TEST(JobStatusTest, AStoppedOrFailedJobClearsTheLastReportAndDoesNotBeep) {
    FinishedJob stopped;
    // A complete job first, so that there is a report to clear and a beep count of 1 that must not
    // grow.
    ASSERT_TRUE(stopped.form().B_risov.operator_click());
    ASSERT_TRUE(stopped.job_panel().starts_with("готово "));
    stopped.host.queue_answer(false);
    stopped.host.schedule([&stopped] { stopped.form().b_stop2.operator_click(); },
                          stopped.host.now() + 2'000'000'000LL, true);
    stopped.form().B_risov.operator_click();
    EXPECT_TRUE(stopped.transcript_has("question: Продолжить ?"));
    EXPECT_EQ(stopped.job_panel(), "");
    EXPECT_EQ(stopped.beeps(), 1) << "only the first job's";

    FinishedJob failed;
    ASSERT_TRUE(failed.form().B_risov.operator_click());
    // A working speed that is not a number makes the second job fail with an error instead of
    // being stopped by the operator.
    failed.form().e_sped.set_text("x");
    failed.form().B_risov.operator_click();
    EXPECT_TRUE(failed.transcript_has("error: скор. X-Y, рабочая: «x» — недопустимое число"));
    EXPECT_EQ(failed.job_panel(), "");
    EXPECT_EQ(failed.beeps(), 1) << "only the first job's";
}

}  // namespace
}  // namespace mirtak
