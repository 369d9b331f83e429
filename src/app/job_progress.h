#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/job_estimate.h"

namespace mirtak {

struct App;

// What the window knows of the job that runs: its estimate, counted before it started, and the
// steps made so far, counted on their way to the executor that makes them.
struct JobProgress {
    std::optional<JobEstimate> estimate;
    // The steps of the runs that have ended, and the length of the run in progress, of which
    // Gauge1 shows the part made.
    std::int64_t steps_done = 0;
    std::int64_t run_length = 0;
    // The job panel's text as the progress last set it.
    std::string panel;
};

// The time of the estimate that has passed once `steps` steps are made, read between the
// estimate's progress points.
double estimated_time_at(const JobEstimate& estimate, std::int64_t steps);

// The running job's progress in words: "Прошло 1 мин 5 с, осталось 11 мин 25 с, 9 %", the share
// being that of the estimated time; without an estimate the time that has passed alone.
std::string progress_text(double elapsed_s, const JobEstimate* estimate, std::int64_t steps);

// The refresh while a job started in the window runs: the share done (the time that has passed
// without an estimate) on the status bar's job panel, and the whole progress in the work table
// window's caption.
void show_job_progress(App& app);

}  // namespace mirtak
