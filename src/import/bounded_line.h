#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string_view>

namespace mirtak {

// The lines of a stream, each at most `longest` bytes long (its "\n" not counted), held one at a
// time in a buffer of that size: a longer line is told as such instead of being read into memory
// whole, so that a file without line ends cannot fill the memory.
class BoundedLines {
  public:
    enum class Got { line, too_long, end };

    BoundedLines(std::istream& in, std::size_t longest)
        : in_(in), size_(longest + 1), buffer_(std::make_unique_for_overwrite<char[]>(size_)) {}

    // The next line, without its "\n" (a "\r" before it is kept), valid until the next call.
    // After too_long or end every call gives end.
    Got next(std::string_view& line);

    // The number, from 1, of the line last given or found too long.
    long number() const { return number_; }

  private:
    std::istream& in_;
    std::size_t size_;
    // Left unfilled: a file of short lines touches only the pages they are read into.
    std::unique_ptr<char[]> buffer_;
    long number_ = 0;
};

}  // namespace mirtak
