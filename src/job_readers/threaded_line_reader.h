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
// waiting until the caller is done with it. The source is read on the thread only, and the error
// is thrown on the caller's. The thread ends with the reader, however the caller's pass ended.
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

    // The thread's side.
    void fill_until_done();
    void fill(Block& block);
    bool wait_for_free_block(bool after_lent);

    LineReader lines_;  // used on the thread only
    std::string_view pending_;
    bool has_pending_ = false;

    std::array<Block, kBlocks> blocks_;
    std::mutex mutex_;
    std::condition_variable handed_over_;
    std::condition_variable released_;
    std::size_t handed_ = 0;          // blocks the thread has filled
    std::size_t released_count_ = 0;  // blocks the caller is done with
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
