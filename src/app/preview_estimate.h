#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/estimate_key.h"
#include "app/job_estimate.h"

namespace mirtak {

class EstimateRun;

// The estimates of the previewed jobs, each counted on a thread of its own so that the interface
// never waits for one: a newer preview's estimate cancels the older ones and takes their place,
// and only the newest is ever shown. The newest finished one is kept for the job's start, which
// takes it instead of counting again when nothing has changed since.
class PreviewEstimate {
  public:
    PreviewEstimate() = default;
    // Cancels what still runs and waits for it: a cancelled run ends at its next step.
    ~PreviewEstimate();
    PreviewEstimate(const PreviewEstimate&) = delete;
    PreviewEstimate& operator=(const PreviewEstimate&) = delete;

    // Counts `run` on a new thread and makes its figures the preview window's caption; called on
    // the thread that took the run's copy, as every call here.
    void start(std::unique_ptr<EstimateRun> run);

    // The newest estimate's caption once it is ready, once; nothing while it runs or after it
    // was taken.
    std::optional<std::string> take_finished();

    // The newest estimate, when it is ready and was counted from a copy of this key.
    std::optional<JobEstimate> finished_for(const EstimateKey& key);

    // Waits until the newest estimate is ready.
    void wait() const;

  private:
    struct Counting {
        std::shared_ptr<EstimateRun> run;
        std::future<JobEstimate> estimate;
    };
    struct Finished {
        EstimateKey key;
        EstimatedJob job;
        JobEstimate estimate;
        bool shown = false;
    };

    // Drops the older runs that have ended, and takes the newest once it has.
    void collect();

    std::vector<Counting> older_;
    std::optional<Counting> newest_;
    std::optional<Finished> finished_;
};

}  // namespace mirtak
