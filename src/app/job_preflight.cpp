#include "app/job_preflight.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "app/estimate.h"
#include "app/estimate_caption.h"
#include "app/job_buttons.h"
#include "app/job_status.h"
#include "common/fault_stack.h"
#include "core/question.h"
#include "core/settings_gate.h"
#include "core/termination_signals.h"

namespace mirtak {

namespace {

// How long the interface pumps its events between two looks at the count, in parts of a second.
constexpr std::int64_t kLooksPerSecond = 100;

// The steps of the job on their way to the executor that makes them: each run's length is
// counted, and while it runs Gauge1 shows how far it has come.
class CountedSteps : public MotionExecutor {
  public:
    CountedSteps(Machine& m, JobProgress& progress)
        : m_(m), inner_(*m.executor), progress_(progress) {
        m_.executor = this;
    }
    ~CountedSteps() override { m_.executor = &inner_; }
    CountedSteps(const CountedSteps&) = delete;
    CountedSteps& operator=(const CountedSteps&) = delete;

    bool run_steps(Machine& m, const StepRun& run) override {
        // A run nested inside this one's wait hands the length back when it ends.
        const std::int64_t outer = std::exchange(progress_.run_length, run.count);
        const bool completed = inner_.run_steps(m, run);
        progress_.steps_done += run.count;
        progress_.run_length = outer;
        return completed;
    }
    bool run_move(Machine& m, const CoordinatedMove& move) override {
        return inner_.run_move(m, move);
    }
    bool release_motors(Machine& m, int attempts) override {
        return inner_.release_motors(m, attempts);
    }
    bool write_output(Machine& m, int value) override { return inner_.write_output(m, value); }
    void move_started(Machine& m, const AxisTable<double>& target) override {
        inner_.move_started(m, target);
    }
    void dwell(Machine& m, std::int64_t ticks) override { inner_.dwell(m, ticks); }

  private:
    Machine& m_;
    MotionExecutor& inner_;
    JobProgress& progress_;
};

// The progress of the job while it runs; emptied, and the job panel cleared unless the job's end
// has written its report there, however the job ends.
class ShownProgress {
  public:
    ShownProgress(App& app, JobEstimate estimate) : app_(app) {
        app_.job_progress = JobProgress{};
        app_.job_progress.estimate = std::move(estimate);
    }
    ~ShownProgress() {
        StatusBar& bar = app_.machine.form.StatusBar1;
        if (bar.panel(kJobStatusPanel) == app_.job_progress.panel) {
            bar.set_panel(kJobStatusPanel, "");
        }
        app_.job_progress = JobProgress{};
        app_.table.set_job_progress("");
    }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

  private:
    App& app_;
};

// A STOP, or the program's end, while the estimate is counted.
bool interrupted(const Machine& m) {
    return m.state.stop_flag || m.state.closing || termination_requested();
}

// The estimate of the job about to start: the preview's, when it was counted from what the job
// would start from now; else counted on a thread of its own while the interface pumps its events.
// Nothing when the count was interrupted; a STOP then is spent on it, as it would be on a job.
std::optional<JobEstimate> estimate_before_start(App& app, EstimatedJob job) {
    Machine& m = app.machine;
    auto run = std::make_unique<EstimateRun>(app, job, default_counting_costs(m.host.frequency()));
    if (std::optional<JobEstimate> counted = app.preview_estimate.finished_for(run->key())) {
        return counted;
    }
    app.job_checking = true;
    std::future<JobEstimate> counting = std::async(std::launch::async, [&run] {
        const FaultStack fault_stack;
        return run->run();
    });
    bool stopped = false;
    while (counting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (interrupted(m)) {
            run->cancel();
            stopped = true;
        }
        m.host.pump_until(m.host.now() + m.host.frequency() / kLooksPerSecond);
    }
    app.job_checking = false;
    JobEstimate estimate = counting.get();
    if (stopped || interrupted(m)) {
        if (!m.state.closing && !termination_requested()) {
            m.state.stop_flag = false;
        }
        return std::nullopt;
    }
    return estimate;
}

// The console's estimate, counted on this thread: its host does not pump, so the virtual clock
// stands still and the job's port log is what it would have been unchecked. A signal that asks
// the program to end stops the count as it stops a job, and then nothing starts.
std::optional<JobEstimate> estimate_in_place(App& app, EstimatedJob job) {
    Machine& m = app.machine;
    JobEstimate estimate = EstimateRun(app, job, default_counting_costs(m.host.frequency())).run();
    if (termination_requested()) {
        return std::nullopt;
    }
    return estimate;
}

void run_handler(App& app, EstimatedJob job) {
    if (job == EstimatedJob::draw) {
        B_risovClick(app);
    } else {
        B_drillClick(app);
    }
}

}  // namespace

void start_job(App& app, EstimatedJob job) {
    Machine& m = app.machine;
    if (app.job_checks == JobChecks::none || m.state.job_running) {
        run_handler(app, job);
        return;
    }
    // A second click while the first one's estimate is counted; a job on settings that were not
    // read is refused before anything is counted.
    if (app.job_checking || !settings_allow_motion(m)) {
        return;
    }
    const bool window = app.job_checks == JobChecks::window;
    std::optional<JobEstimate> estimate =
        window ? estimate_before_start(app, job) : estimate_in_place(app, job);
    if (!estimate) {
        return;
    }
    if (estimate->first_exit &&
        !ask_question(m, table_exit_text(*estimate->first_exit) + "\nПродолжить?")) {
        return;
    }
    if (!window) {
        run_handler(app, job);
        return;
    }
    const ShownProgress shown(app, std::move(*estimate));
    const CountedSteps counted(m, app.job_progress);
    run_handler(app, job);
}

}  // namespace mirtak
