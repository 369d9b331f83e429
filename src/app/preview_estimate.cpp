/*
 * Counts job estimates on background threads and hands over the newest result when polled. start()
 * cancels the previous count and sets it aside; collect(), which both queries run first, turns a
 * finished count into finished_. The members have no lock because only the calling thread touches
 * them, while a worker holds just its shared run.
 */
#include "app/preview_estimate.h"

#include <algorithm>
#include <chrono>

#include "app/estimate.h"
#include "app/estimate_caption.h"
#include "common/fault_stack.h"

namespace mirtak {

namespace {

bool ended(const std::future<JobEstimate>& estimate) {
    return estimate.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

PreviewEstimate::~PreviewEstimate() {
    // Destroying a future from std::async waits for its thread. All runs are cancelled first, so
    // they wind down together instead of one after another.
    for (Counting& counting : older_) {
        counting.run->cancel();
    }
    if (newest_) {
        newest_->run->cancel();
    }
}

void PreviewEstimate::start(std::unique_ptr<EstimateRun> run) {
    if (newest_) {
        newest_->run->cancel();
        // Kept, not dropped: destroying its future here would block the caller until the cancelled
        // run ended.
        older_.push_back(std::move(*newest_));
        newest_.reset();
    }
    finished_.reset();
    collect();
    std::shared_ptr<EstimateRun> shared = std::move(run);
    std::future<JobEstimate> estimate = std::async(std::launch::async, [shared] {
        const FaultStack fault_stack;
        return shared->run();
    });
    newest_ = Counting{std::move(shared), std::move(estimate)};
}

std::optional<std::string> PreviewEstimate::take_finished() {
    collect();
    if (!finished_ || finished_->shown) {
        return std::nullopt;
    }
    finished_->shown = true;
    return preview_caption(finished_->estimate, finished_->job);
}

std::optional<JobEstimate> PreviewEstimate::finished_for(const EstimateKey& key) {
    collect();
    if (!finished_ || finished_->key != key) {
        return std::nullopt;
    }
    return finished_->estimate;
}

void PreviewEstimate::wait() const {
    if (newest_) {
        newest_->estimate.wait();
    }
}

void PreviewEstimate::collect() {
    std::erase_if(older_, [](const Counting& counting) { return ended(counting.estimate); });
    if (newest_ && ended(newest_->estimate)) {
        // get() empties the future, so newest_ is dropped straight after.
        finished_ = Finished{newest_->run->key(), newest_->run->job(), newest_->estimate.get()};
        newest_.reset();
    }
}

}  // namespace mirtak
