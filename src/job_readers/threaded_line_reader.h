#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "job_readers/byte_source.h"
#include "job_readers/line_reader.h"
#include "job_readers/read_status.h"

namespace mirtak {

// A LineReader on a thread of its own: the same lines with the same numbers, and the same
// FileError at the same place (a line beyond LineReader::kMaxLineBytes, a read error, after every
// line before it), but the source is read and split while the caller works on the lines before,
// which takes the split's share off a long pass's time. The thread copies the lines into a ring of
// a few blocks of fixed size, so memory does not grow with the file and nothing is allocated per
// line; a line longer than a block is lent from the thread's LineReader instead, the thread
// waiting until the caller is done with it. Where the thread lags behind, the caller fills the
// next block itself; the source is read by one side at a time, and the error is thrown on the
// caller's. The thread ends with the reader, however the caller's pass ended.
class ThreadedLineReader {
  public:
    explicit ThreadedLineReader(ByteSource& source);
    ~ThreadedLineReader();
    ThreadedLineReader(const ThreadedLineReader&) = delete;
    ThreadedLineReader& operator=(const ThreadedLineReader&) = delete;

    // The next line, valid until the next call; false at the end of the input.
    bool next(std::string_view& line) {
        if (index_ < count_) {
            const std::uint32_t end = ends_[index_++];
            line = std::string_view(bytes_ + begin_, end - begin_);
            begin_ = end;
            ++line_number_;
            return true;
        }
        return next_block(line);
    }

    // The number of the line handed out last, counted from 1; 0 before the first.
    std::size_t line_number() const { return line_number_; }

  private:
    static constexpr std::size_t kBlocks = 8;
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::size_t kBlockLines = 4096;

    struct Block {
        std::unique_ptr<char[]> bytes = std::make_unique<char[]>(kBlockBytes);
        // Where each line ends in `bytes`; each begins where the one before it ended.
        std::unique_ptr<std::uint32_t[]> ends = std::make_unique<std::uint32_t[]>(kBlockLines);
        std::size_t count = 0;
        bool lent = false;  // the block holds no copied lines but `long_line`
        std::string_view long_line;
        bool last = false;  // nothing follows this block; `error`, when set, after its lines
        std::exception_ptr error;
    };

    bool next_block(std::string_view& line);
    void release_current();
    void take_next();

    // The thread's side, and the caller's whenever the thread lags behind (on a machine short of
    // processors, it may wait long for its turn): whoever finds the next block free fills it.
    void fill_until_done();
    bool may_fill(std::size_t most_in_use) const;
    void fill_next(std::unique_lock<std::mutex>& lock);
    void fill(Block& block);

    LineReader lines_;  // used by the one filling only
    std::string_view pending_;
    bool has_pending_ = false;

    std::array<Block, kBlocks> blocks_;
    std::mutex mutex_;
    std::condition_variable handed_over_;
    std::condition_variable released_;
    std::size_t handed_ = 0;          // blocks filled
    std::size_t released_count_ = 0;  // blocks the caller is done with
    bool filling_ = false;            // a block is being filled
    bool lent_out_ = false;           // the last block filled lends its line
    bool finished_ = false;           // the last block filled is the input's last
    bool filler_waits_ = false;
    bool caller_waits_ = false;
    bool stopping_ = false;

    // The caller's side: the block being read.
    Block* current_ = nullptr;
    std::size_t taken_ = 0;
    const char* bytes_ = nullptr;
    const std::uint32_t* ends_ = nullptr;
    std::size_t count_ = 0;
    std::size_t index_ = 0;
    std::uint32_t begin_ = 0;
    std::size_t line_number_ = 0;

    std::thread thread_;  // last: started once everything it uses is made
};

// read_job_file with the lines split on a thread: the same statuses and errors.
template <typename Read>
ReadStatus read_job_file_on_thread(const std::filesystem::path& path, Read&& read) {
    if (!job_file_exists(path)) {
        return ReadStatus::missing_file;
    }
    FileSource source(path);
    ThreadedLineReader lines(source);
    return read(lines);
}

}  // namespace mirtak
