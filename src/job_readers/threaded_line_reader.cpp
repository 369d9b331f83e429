#include "job_readers/threaded_line_reader.h"

#include <cstring>

#include "common/fault_stack.h"

namespace mirtak {

ThreadedLineReader::ThreadedLineReader(ByteSource& source) : lines_(source) {
    thread_ = std::thread([this] {
        const FaultStack fault_stack;
        fill_until_done();
    });
}

ThreadedLineReader::~ThreadedLineReader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_one();
    thread_.join();
}

bool ThreadedLineReader::next_block(std::string_view& line) {
    for (;;) {
        if (current_ != nullptr) {
            if (current_->last) {
                if (current_->error) {
                    std::rethrow_exception(current_->error);
                }
                return false;
            }
            release_current();
        }
        take_next();
        if (current_->lent) {
            line = current_->long_line;
            ++line_number_;
            return true;
        }
        if (count_ > 0) {
            return next(line);
        }
    }
}

void ThreadedLineReader::release_current() {
    current_ = nullptr;
    count_ = 0;
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        ++released_count_;
        wake = filler_waits_ && handed_ - released_count_ <= kBlocks / 2;
    }
    if (wake) {
        released_.notify_one();
    }
}

void ThreadedLineReader::take_next() {
    {
        std::unique_lock lock(mutex_);
        if (handed_ == taken_) {
            caller_waits_ = true;
            handed_over_.wait(lock, [&] { return handed_ != taken_; });
            caller_waits_ = false;
        }
    }
    current_ = &blocks_[taken_++ % kBlocks];
    bytes_ = current_->bytes.get();
    ends_ = current_->ends.get();
    count_ = current_->count;
    index_ = 0;
    begin_ = 0;
}

// The thread is woken only once half the ring is free again, so that the two sides meet a few
// times per ring rather than at every block; after a lent line, once the caller is done with it.
bool ThreadedLineReader::wait_for_free_block(bool after_lent) {
    std::unique_lock lock(mutex_);
    const auto free = [&](std::size_t most_in_use) {
        return after_lent ? released_count_ == handed_ : handed_ - released_count_ <= most_in_use;
    };
    if (!stopping_ && !free(kBlocks - 1)) {
        filler_waits_ = true;
        released_.wait(lock, [&] { return stopping_ || free(kBlocks / 2); });
        filler_waits_ = false;
    }
    return !stopping_;
}

void ThreadedLineReader::fill_until_done() {
    bool after_lent = false;
    for (std::size_t filled = 0;; ++filled) {
        if (!wait_for_free_block(after_lent)) {
            return;
        }
        Block& block = blocks_[filled % kBlocks];
        fill(block);
        after_lent = block.lent;
        const bool last = block.last;
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            ++handed_;
            wake = caller_waits_;
        }
        if (wake) {
            handed_over_.notify_one();
        }
        if (last) {
            return;
        }
    }
}

// Copies lines into `block` until it is full or the input ends; a line that does not fit waits
// for the next block.
void ThreadedLineReader::fill(Block& block) {
    block.count = 0;
    block.lent = false;
    block.last = false;
    block.error = nullptr;
    std::uint32_t used = 0;
    for (;;) {
        if (!has_pending_) {
            try {
                has_pending_ = lines_.next(pending_);
            } catch (...) {
                block.error = std::current_exception();
            }
            if (!has_pending_) {
                block.last = true;
                return;
            }
        }
        if (pending_.size() > kBlockBytes) {
            if (block.count == 0) {
                block.lent = true;
                block.long_line = pending_;
                has_pending_ = false;
            }
            return;
        }
        if (block.count == kBlockLines || used + pending_.size() > kBlockBytes) {
            return;
        }
        std::memcpy(block.bytes.get() + used, pending_.data(), pending_.size());
        used += static_cast<std::uint32_t>(pending_.size());
        block.ends[block.count++] = used;
        has_pending_ = false;
    }
}

}  // namespace mirtak
