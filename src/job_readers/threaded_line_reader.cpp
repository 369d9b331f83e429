#include "job_readers/threaded_line_reader.h"

#include <cstring>
#include <system_error>

#include "common/fault_stack.h"

namespace mirtak {

ThreadedLineReader::ThreadedLineReader(ByteSource& source) : lines_(source) {
    try {
        thread_ = std::thread([this] {
            const FaultStack fault_stack;
            fill_until_done();
        });
    } catch (const std::system_error&) {
        // No thread to be had (a process at its limit): the caller fills every block itself,
        // as it does whenever the thread is behind, and the file reads the same.
    }
}

ThreadedLineReader::~ThreadedLineReader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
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
    const std::lock_guard lock(mutex_);
    ++released_count_;
    if (filler_waits_ && may_fill(kBlocks / 2)) {
        released_.notify_one();
    }
}

// The caller waits for the thread only while it fills; a thread that has not come to the next
// block (waiting for a processor) leaves it to the caller.
void ThreadedLineReader::take_next() {
    {
        std::unique_lock lock(mutex_);
        while (handed_ == taken_) {
            if (may_fill(kBlocks - 1)) {
                fill_next(lock);
                break;
            }
            caller_waits_ = true;
            handed_over_.wait(lock, [&] { return handed_ != taken_ || may_fill(kBlocks - 1); });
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
// times per ring rather than at every block.
void ThreadedLineReader::fill_until_done() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!stopping_ && !finished_ && !may_fill(kBlocks - 1)) {
            filler_waits_ = true;
            released_.wait(lock, [&] { return stopping_ || finished_ || may_fill(kBlocks / 2); });
            filler_waits_ = false;
        }
        if (stopping_ || finished_) {
            return;
        }
        fill_next(lock);
    }
}

// Under the lock: the next block may be filled, at most `most_in_use` blocks being the caller's.
// After a lent line, only once the caller is done with it.
bool ThreadedLineReader::may_fill(std::size_t most_in_use) const {
    if (filling_ || finished_) {
        return false;
    }
    return lent_out_ ? released_count_ == handed_ : handed_ - released_count_ <= most_in_use;
}

// Called with the lock held, which it leaves while the block is filled.
void ThreadedLineReader::fill_next(std::unique_lock<std::mutex>& lock) {
    filling_ = true;
    Block& block = blocks_[handed_ % kBlocks];
    lock.unlock();
    fill(block);
    lock.lock();
    filling_ = false;
    lent_out_ = block.lent;
    finished_ = block.last;
    ++handed_;
    if (caller_waits_) {
        handed_over_.notify_one();
    }
    if (filler_waits_) {
        released_.notify_one();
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
