/*
 * Counts a job by running its own click handler on a private copy of the program. The constructor
 * takes the copy; run() then puts a counting executor in the machine, lets the handler make its
 * moves, puts the inline executor back and turns the counted ticks into seconds. The figures
 * gather in the copy's estimate, which the copy's host also writes to while the handler runs, so
 * run() is meant for one call per object.
 */
#include "app/estimate.h"

#include <cmath>

#include "app/estimate_copy.h"
#include "app/estimate_executor.h"
#include "app/job_buttons.h"
#include "core/handler_guard.h"

namespace mirtak {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kVirtualCostNs = 1000;

}  // namespace

CountingCosts default_counting_costs(std::int64_t frequency) {
    // At 10 MHz this is 1000 * 10,000,000 / 1,000,000,000 = 10 ticks; the product is taken in long
    // double, so a high frequency can't overflow it as a 64-bit integer.
    const auto ticks = static_cast<std::int64_t>(
        std::nearbyint(static_cast<long double>(kVirtualCostNs) * frequency / kNsPerSecond));
    return {ticks, ticks};
}

EstimateRun::EstimateRun(const App& operator_app, EstimatedJob job, CountingCosts costs)
    : copy_(std::make_unique<EstimateCopy>(operator_app, job)), job_(job), costs_(costs) {}

const EstimateKey& EstimateRun::key() const {
    return copy_->key;
}

EstimateRun::~EstimateRun() = default;

JobEstimate EstimateRun::run() {
    JobEstimate& estimate = copy_->estimate;
    App& app = copy_->app;
    Machine& m = app.machine;
    EstimateExecutor counter(costs_, m.state, estimate, cancelled_);
    // The counter lives in this stack frame, so the machine must not keep this pointer once run()
    // returns.
    m.executor = &counter;
    guarded(copy_->host, [&app, job = job_] {
        if (job == EstimatedJob::draw) {
            B_risovClick(app);
        } else {
            B_drillClick(app);
        }
    });
    counter.end_move(m.state);
    m.executor = &inline_executor();

    const auto frequency = static_cast<double>(m.host.frequency());
    estimate.time_s = static_cast<double>(counter.elapsed()) / frequency;
    estimate.spindle_s = static_cast<double>(counter.spindle_ticks()) / frequency;
    for (const auto& [steps, ticks] : counter.progress()) {
        estimate.progress.push_back({steps, static_cast<double>(ticks) / frequency});
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        estimate.steps[axis] = counter.steps(axis);
    }
    // Plunges count as holes only when drilling; a drawing reports 0.
    estimate.holes = job_ == EstimatedJob::drill ? estimate.plunges : 0;
    // The table question is asked once as the tool leaves the table and answered "ДА", which
    // ends the watching.
    const bool beyond = estimate.high[AXIS_X] > estimate.table[AXIS_X] ||
                        estimate.high[AXIS_Y] > estimate.table[AXIS_Y];
    if (beyond && m.form.CheckBox19.checked()) {
        ++estimate.questions;
    }
    return estimate;
}

JobEstimate estimate_job(const App& operator_app, EstimatedJob job, CountingCosts costs) {
    return EstimateRun(operator_app, job, costs).run();
}

const char* axis_name(int axis) {
    return axis == AXIS_X ? "X" : axis == AXIS_Y ? "Y" : "Z";
}

}  // namespace mirtak
