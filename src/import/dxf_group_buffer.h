#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <streambuf>
#include <string_view>

namespace mirtak {

// The bytes of a DXF file for the DXF library, shown a group at a time before the library reads
// it: peek() finds the next group's two lines in the buffer, and the library, reading from this
// buffer, reads exactly those. The reader so sees every group, its line and its value before the
// library acts on it, without a copy. A line longer than `longest` bytes (its "\n" not counted) is
// told instead of handed on: the library reads each line into a buffer of a fixed size and, given
// a longer one, would read the same place for ever.
class DxfGroupBuffer : public std::streambuf {
  public:
    enum class Next { group, long_line, end };

    DxfGroupBuffer(std::streambuf& source, std::size_t longest);

    // The next group's code and value lines, without their line ends (a "\r" is kept), valid
    // until the library has read them. `end` also for a file that stops between the two lines.
    // Inline for a group that lies whole in the buffer, as nearly all do.
    Next peek(std::string_view& code, std::string_view& value) {
        line_ += 2;
        const char* const start = gptr();
        const char* const code_end = newline(start);
        const char* const value_end = code_end != nullptr ? newline(code_end + 1) : nullptr;
        if (value_end == nullptr) {
            return peek_across(code, value);
        }
        code = std::string_view(start, static_cast<std::size_t>(code_end - start));
        value = std::string_view(code_end + 1, static_cast<std::size_t>(value_end - code_end - 1));
        return Next::group;
    }

    // The number (from 1) of the code line of the group last peeked, or of the line too long.
    long line() const { return line_; }

  protected:
    // The library reads no further than the group peeked; past the file's last line the file ends.
    int_type underflow() override { return traits_type::eof(); }

  private:
    // The "\n" ending the line at `from` within the buffer and within the longest line, or
    // nullptr. Byte by byte: most lines of a drawing are shorter than memchr's setting up.
    const char* newline(const char* from) const {
        const char* const stop =
            from + std::min<std::size_t>(static_cast<std::size_t>(egptr() - from), longest_ + 1);
        for (const char* p = from; p < stop; ++p) {
            if (*p == '\n') {
                return p;
            }
        }
        return nullptr;
    }

    // peek() for a group that runs past the bytes in the buffer, ends the file or is too long.
    Next peek_across(std::string_view& code, std::string_view& value);

    // The end of the line starting `from` bytes into the unread bytes, reading more of the source
    // as needed (unread bytes keep their place relative to the get pointer); nullptr at the
    // source's end without a line end, or for a line longer than the limit (then `too_long`).
    const char* line_end(std::size_t from, bool& too_long);

    std::streambuf& source_;
    std::size_t longest_;
    // Left unfilled: a small file touches only the pages its bytes are read into.
    std::unique_ptr<char[]> buffer_;
    bool source_ended_ = false;
    long line_ = -1;
};

}  // namespace mirtak
