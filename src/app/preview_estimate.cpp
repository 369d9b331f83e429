#include "app/preview_estimate.h"

#include <algorithm>
#include <chrono>

#include "app/estimate.h"
#include "app/estimate_caption.h"

namespace mirtak {

namespace {

bool ended(const std::future<std::string>& caption) {
    return caption.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

PreviewEstimate::~PreviewEstimate() {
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
        older_.push_back(std::move(*newest_));
    }
    drop_ended();
    std::shared_ptr<EstimateRun> shared = std::move(run);
    std::future<std::string> caption = std::async(std::launch::async, [shared] {
        const JobEstimate estimate = shared->run();
        return preview_caption(estimate, shared->job());
    });
    newest_ = Counting{std::move(shared), std::move(caption)};
}

std::optional<std::string> PreviewEstimate::take_finished() {
    drop_ended();
    if (!newest_ || !ended(newest_->caption)) {
        return std::nullopt;
    }
    std::string caption = newest_->caption.get();
    newest_.reset();
    return caption;
}

void PreviewEstimate::wait() const {
    if (newest_) {
        newest_->caption.wait();
    }
}

void PreviewEstimate::drop_ended() {
    std::erase_if(older_, [](const Counting& counting) { return ended(counting.caption); });
}

}  // namespace mirtak
