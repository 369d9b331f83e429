#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/app.h"
#include "app/estimate_key.h"
#include "app/job_estimate.h"
#include "core/motion_executor.h"

namespace mirtak {

// The per-step costs of the console's and the tests' virtual clock (1 µs a pump, 1 µs a port
// access), in ticks of the machine's counter: what a step costs besides its pacing on a real port
// as well, near enough.
CountingCosts default_counting_costs(std::int64_t frequency);

// Runs the job `job` of the operator's program as it would run now, on a machine of its own: the
// operator's forms (the settings, the job edits, the file names, the check boxes), the machine's
// settings and position, and the Gerber interpreter's state copied; the steps counted, not made;
// no port, no pump, and nothing of the operator's program changed.
JobEstimate estimate_job(const App& operator_app, EstimatedJob job, CountingCosts costs);

struct EstimateCopy;

// estimate_job in its two halves, so that the counting can run away from the interface: the copy
// of the operator's program (EstimateCopy) is taken where that program runs, at construction;
// `run` then counts the job on the copy, on any one thread, once.
class EstimateRun {
  public:
    EstimateRun(const App& operator_app, EstimatedJob job, CountingCosts costs);
    ~EstimateRun();
    EstimateRun(const EstimateRun&) = delete;
    EstimateRun& operator=(const EstimateRun&) = delete;

    JobEstimate run();
    EstimatedJob job() const { return job_; }
    // What the copy was taken from: two runs of equal keys count the same job on the same forms,
    // machine, interpreter and files.
    const EstimateKey& key() const;
    // Ends the run at its next step; from any thread. The figures are then those of a part.
    void cancel() { cancelled_ = true; }

  private:
    std::unique_ptr<EstimateCopy> copy_;
    EstimatedJob job_;
    CountingCosts costs_;
    std::atomic<bool> cancelled_ = false;
};

// "X", "Y" or "Z".
const char* axis_name(int axis);

}  // namespace mirtak
