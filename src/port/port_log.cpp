#include "port/port_log.h"

#include <thread>
#include <utility>

#include "common/fault_stack.h"

namespace mirtak {

// The log's own thread and its buffers. They are filled and written in turn: the n-th buffer
// handed over is buffer n % kBuffers, and the one after it is free again once the thread has
// written the one handed over kBuffers - 1 turns before. So the two sides share only two counts.
class PortLog::Writer {
  public:
    explicit Writer(const Sink& sink) : sink_(sink) {
        for (auto& b : buffers_) {
            b.reset(new char[kBufferSize]);
        }
        thread_ = std::thread([this] {
            const FaultStack fault_stack;
            write_until_finished();
        });
    }
    ~Writer() {
        handed_.fetch_or(kFinished, std::memory_order_release);
        handed_.notify_one();
        thread_.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    char* current() { return buffers_[handed_count_ % kBuffers].get(); }

    // The current buffer, `used` characters of it, goes to the thread; the next one is current
    // once it is free.
    void hand_over(std::size_t used) {
        lengths_[handed_count_ % kBuffers] = used;
        ++handed_count_;
        handed_.store(handed_count_, std::memory_order_release);
        handed_.notify_one();
        while (written_.load(std::memory_order_acquire) + kBuffers < handed_count_ + 1) {
            std::this_thread::yield();
        }
    }

  private:
    static constexpr std::uint64_t kBuffers = 4;
    static constexpr std::uint64_t kFinished = std::uint64_t{1} << 63;

    void write_until_finished() {
        std::uint64_t written = 0;
        for (;;) {
            std::uint64_t handed = handed_.load(std::memory_order_acquire);
            while ((handed & ~kFinished) == written && (handed & kFinished) == 0) {
                handed_.wait(handed, std::memory_order_acquire);
                handed = handed_.load(std::memory_order_acquire);
            }
            for (; written < (handed & ~kFinished); ++written) {
                sink_(std::string_view(buffers_[written % kBuffers].get(),
                                       lengths_[written % kBuffers]));
                written_.store(written + 1, std::memory_order_release);
            }
            if ((handed & kFinished) != 0) {
                return;
            }
        }
    }

    const Sink& sink_;
    std::array<std::unique_ptr<char[]>, kBuffers> buffers_;
    std::array<std::size_t, kBuffers> lengths_{};
    // Known to the side adding lines only.
    std::uint64_t handed_count_ = 0;
    // How many buffers were handed over, and kFinished once no more will be.
    std::atomic<std::uint64_t> handed_{0};
    std::atomic<std::uint64_t> written_{0};
    std::thread thread_;
};

PortLog::PortLog(Sink sink, Writing writing) : sink_(std::move(sink)) {
    if (writing == Writing::own_thread) {
        writer_ = std::make_unique<Writer>(sink_);
        buffer_ = writer_->current();
    } else {
        own_buffer_.reset(new char[kBufferSize]);
        buffer_ = own_buffer_.get();
    }
}

PortLog::~PortLog() {
    flush();
}

void PortLog::flush() {
    flush_asked_.store(false, std::memory_order_relaxed);
    if (used_ == 0) {
        return;
    }
    if (writer_) {
        writer_->hand_over(used_);
        buffer_ = writer_->current();
    } else {
        sink_(std::string_view(buffer_, used_));
    }
    used_ = 0;
}

}  // namespace mirtak
