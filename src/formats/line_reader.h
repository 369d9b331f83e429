#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "formats/byte_source.h"
#include "formats/read_status.h"

namespace mirtak {

// Splits a byte source into lines: a line ends at a line feed, and a carriage return right before
// the line feed is not part of it; nothing else is stripped, so a file with carriage returns only
// is one long line. Lines are handed out as views into a reused buffer: no allocation per line,
// and memory grows only with the longest line, never with the file.
class LineReader {
  public:
    explicit LineReader(ByteSource& source);

    // The next line, valid until the next call; false at the end of the input. A last line without
    // a line feed is still a line; a final line feed does not start an empty one.
    bool next(std::string_view& line);

  private:
    bool refill();

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    std::string carry_;
};

// Hands every line of the file to `on_line`, asking `stop` (when given) before each line is read.
// ReadStatus::missing_file, reading nothing, when there is no such file; FileError when it cannot
// be read.
ReadStatus read_file_lines(const std::filesystem::path& path,
                           const std::function<void(std::string_view)>& on_line,
                           const StopRequest& stop = {});

}  // namespace mirtak
