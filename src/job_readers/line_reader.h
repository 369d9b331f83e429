#pragma once

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "job_readers/byte_source.h"
#include "job_readers/read_status.h"

namespace mirtak {

// Splits a byte source into lines: a line ends at a line feed, and a carriage return right before
// the line feed is not part of it; nothing else is stripped, so a file with carriage returns only
// is one long line. Lines are handed out as views into a reused buffer: no allocation per line,
// and memory grows only with the longest line, never with the file. A line longer than
// kMaxLineBytes, which no job file holds, ends the reading with a FileError naming the line.
class LineReader {
  public:
    static constexpr std::size_t kMaxLineBytes = 8 * 1024 * 1024;

    explicit LineReader(ByteSource& source);

    // The next line, valid until the next call; false at the end of the input. A last line without
    // a line feed is still a line; a final line feed does not start an empty one.
    bool next(std::string_view& line) {
        // Most lines lie inside the buffer: the C library's search finds their line feed a vector
        // register at a time, with less work per line than a loop over words of eight bytes.
        if (pos_ == end_) {
            return next_long(line);
        }
        if (const void* found = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_))) {
            const char* lf = static_cast<const char*>(found);
            line = std::string_view(pos_, static_cast<std::size_t>(lf - pos_));
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            pos_ = lf + 1;
            ++line_number_;
            return true;
        }
        return next_long(line);
    }

    // The number of the line handed out last, counted from 1; 0 before the first.
    std::size_t line_number() const { return line_number_; }

  private:
    bool next_long(std::string_view& line);
    bool refill();
    // Collects the part of a long line from `from` to `to`; throws once it is too long.
    void carry(const char* from, const char* to);

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    std::string carry_;
    std::size_t line_number_ = 0;  // of the line handed out last
};

// For a reader that holds the whole text at once (the optimiser): the FileError LineReader would
// throw for the first line of `text` longer than LineReader::kMaxLineBytes, `file` naming it,
// thrown before anything is done with the text.
void check_line_lengths(std::string_view text, const std::string& file);

// Hands each line of `lines` to `on_line`, asking `stop` (when given) before each line is read.
// `on_line` may take further lines from `lines` itself, as the DXF reader does for an entity's
// body.
template <typename OnLine>
ReadStatus read_lines(LineReader& lines, OnLine&& on_line, const StopRequest& stop = {}) {
    std::string_view line;
    for (;;) {
        if (stop && stop()) {
            return ReadStatus::stopped;
        }
        if (!lines.next(line)) {
            return ReadStatus::completed;
        }
        on_line(line);
    }
}

// A job file open for reading line by line. It is opened as a FileSource is: only a regular file,
// a FIFO or a device refused at once, FileError when it cannot be opened. For a pass whose caller
// has checked already that the file exists; every other pass goes through read_job_file.
class JobFileLines {
  public:
    explicit JobFileLines(const std::filesystem::path& path) : source_(path), lines_(source_) {}
    LineReader& lines() { return lines_; }

  private:
    FileSource source_;
    LineReader lines_;
};

// Opens the job file at `path` and hands its lines to `read`, a ReadStatus(LineReader&), whose
// status it returns. ReadStatus::missing_file, opening nothing, when there is no such file;
// FileError, with the text the operator is shown, when the file cannot be opened or is no regular
// file (a folder, a device, a pipe), when a line is longer than LineReader::kMaxLineBytes, and on a
// read error (the lines read before it have been handed out).
template <typename Read>
ReadStatus read_job_file(const std::filesystem::path& path, Read&& read) {
    if (!job_file_exists(path)) {
        return ReadStatus::missing_file;
    }
    JobFileLines file(path);
    return read(file.lines());
}

// Hands every line of the job file to `on_line` through read_lines, with read_job_file's statuses
// and errors.
template <typename OnLine>
ReadStatus read_file_lines(const std::filesystem::path& path, OnLine&& on_line,
                           const StopRequest& stop = {}) {
    return read_job_file(path, [&](LineReader& lines) { return read_lines(lines, on_line, stop); });
}

}  // namespace mirtak
