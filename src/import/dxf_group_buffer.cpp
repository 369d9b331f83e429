/*
 * Refills the buffer when the next group does not lie whole in it. peek_across has line_end find
 * the end of the code line and then of the value line; line_end moves the unread bytes to the
 * front and reads on until it finds a line end, passes the length limit or meets the source's end.
 * No unread byte is consumed on the way, so the library can still read the group afterwards.
 */
#include "import/dxf_group_buffer.h"

#include <algorithm>
#include <cstring>

namespace mirtak {

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

}  // namespace

DxfGroupBuffer::DxfGroupBuffer(std::streambuf& source, std::size_t longest)
    : source_(source),
      longest_(longest),
      buffer_(std::make_unique_for_overwrite<char[]>(kChunkBytes)) {
    setg(buffer_.get(), buffer_.get(), buffer_.get());
}

const char* DxfGroupBuffer::line_end(std::size_t from, bool& too_long) {
    too_long = false;
    for (;;) {
        const char* start = gptr() + from;
        const auto available = static_cast<std::size_t>(egptr() - start);
        if (const char* end = newline(start)) {
            return end;
        }
        // newline looks at up to longest_ + 1 bytes, so more than longest_ bytes without a line
        // end prove the line too long.
        if (available > longest_) {
            too_long = true;
            return nullptr;
        }
        if (source_ended_) {
            return nullptr;
        }
        // The unread bytes (at most two lines) go to the front, and more of the file after them.
        const auto unread = static_cast<std::size_t>(egptr() - gptr());
        // The two ranges may overlap, hence memmove. Pointers taken before this are stale, so
        // start is worked out again on each turn.
        std::memmove(buffer_.get(), gptr(), unread);
        const std::streamsize got = source_.sgetn(
            buffer_.get() + unread, static_cast<std::streamsize>(kChunkBytes - unread));
        source_ended_ = got <= 0;
        setg(buffer_.get(), buffer_.get(),
             buffer_.get() + unread + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
    }
}

DxfGroupBuffer::Next DxfGroupBuffer::peek_across(std::string_view& code, std::string_view& value) {
    bool too_long = false;
    const char* code_end = line_end(0, too_long);
    if (too_long) {
        return Next::long_line;
    }
    if (code_end == nullptr) {
        return Next::end;
    }
    // Reading on may move the bytes: the code line is kept by its length.
    const auto code_length = static_cast<std::size_t>(code_end - gptr());
    const char* value_end = line_end(code_length + 1, too_long);
    if (too_long) {
        // peek has already set the number of the code line, and the value line is one further.
        ++line_;
        return Next::long_line;
    }
    const char* start = gptr();
    const char* value_start = start + code_length + 1;
    if (value_end == nullptr) {
        if (value_start == egptr()) {
            return Next::end;
        }
        value_end = egptr();  // the file's last line, without a line end
    }
    code = std::string_view(start, code_length);
    value = std::string_view(value_start, static_cast<std::size_t>(value_end - value_start));
    return Next::group;
}

}  // namespace mirtak
