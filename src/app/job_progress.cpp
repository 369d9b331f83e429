/*
 * Turns the count of steps made into estimated time, and that into the percentage and time left
 * shown to the operator. Each refresh adds the finished runs to the gauge's part of the current
 * one, then reads the estimate's progress points at that count. Time passed comes from the host
 * clock, but time left comes from the steps alone, so a paused job's remainder stands still.
 */
#include "app/job_progress.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/estimate_caption.h"
#include "app/job_status.h"

namespace mirtak {

namespace {

constexpr int kPercent = 100;

std::int64_t total_steps(const JobEstimate& e) {
    return e.steps[AXIS_X] + e.steps[AXIS_Y] + e.steps[AXIS_Z];
}

// The share of the estimated time that has passed, in whole percent, never 100 before the end.
int percent_done(const JobEstimate& e, std::int64_t steps) {
    if (e.time_s <= 0) {
        return 0;
    }
    const double share = estimated_time_at(e, steps) / e.time_s;
    // The cap at 99 also holds when the steps reach or exceed the estimate's total.
    return std::clamp(static_cast<int>(std::floor(share * kPercent)), 0, kPercent - 1);
}

// The steps made so far: the runs that have ended, and the part of the one in progress.
std::int64_t steps_made(const App& app) {
    const JobProgress& p = app.job_progress;
    // Multiplies before the integer division to keep the fraction: a run of 50 steps at gauge 30
    // adds 15, where 30 / 100 first would give 0.
    return p.steps_done + p.run_length * app.machine.form.Gauge1.progress() / kPercent;
}

}  // namespace

double estimated_time_at(const JobEstimate& e, std::int64_t steps) {
    const auto& points = e.progress;
    // Finds the first point beyond `steps`. With points at 100 steps, 2 s and 300 steps, 6 s, 150
    // steps gives part 0.25 and a time of 3 s.
    const auto after = std::upper_bound(
        points.begin(), points.end(), steps,
        [](std::int64_t made, const ProgressPoint& point) { return made < point.steps; });
    const ProgressPoint from = after == points.begin() ? ProgressPoint{} : *(after - 1);
    const ProgressPoint to =
        after == points.end() ? ProgressPoint{total_steps(e), e.time_s} : *after;
    // Past the last point the total may add no steps, which would make the division below divide
    // by zero.
    if (to.steps <= from.steps) {
        return std::min(from.time_s, e.time_s);
    }
    // Capping at the end point keeps extra steps from running past the estimated time.
    const double part = static_cast<double>(std::min(steps, to.steps) - from.steps) /
                        static_cast<double>(to.steps - from.steps);
    return from.time_s + part * (to.time_s - from.time_s);
}

std::string progress_text(double elapsed_s, const JobEstimate* estimate, std::int64_t steps) {
    std::string text = "Прошло " + duration_text(elapsed_s);
    if (estimate == nullptr) {
        return text;
    }
    const double left = std::max(estimate->time_s - estimated_time_at(*estimate, steps), 0.0);
    return text + ", осталось " + duration_text(left) + ", " +
           std::to_string(percent_done(*estimate, steps)) + " %";
}

void show_job_progress(App& app) {
    Machine& m = app.machine;
    JobProgress& p = app.job_progress;
    if (app.job_checks != JobChecks::window || !m.state.job_running) {
        return;
    }
    const std::int64_t elapsed = m.host.now() - app.job_started;
    const std::int64_t steps = steps_made(app);
    const JobEstimate* estimate = p.estimate ? &*p.estimate : nullptr;
    // The text is kept in `p.panel` so that the job's end can tell it from a report written over
    // it, and clear only its own.
    p.panel = estimate != nullptr ? std::to_string(percent_done(*estimate, steps)) + " %"
                                  : job_duration_text(elapsed, m.host.frequency());
    m.form.StatusBar1.set_panel(kJobStatusPanel, p.panel);
    const double elapsed_s = static_cast<double>(elapsed) / static_cast<double>(m.host.frequency());
    app.table.set_job_progress(progress_text(elapsed_s, estimate, steps));
}

}  // namespace mirtak
