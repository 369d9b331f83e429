/*
 * Passes the source on in chunks while measuring its lines. The line number and column outlive
 * each call, so a line straddling two chunks is still measured whole.
 */
#include "import/line_limit_buffer.h"

namespace mirtak {

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;

}  // namespace

LineLimitBuffer::LineLimitBuffer(std::streambuf& source, std::size_t longest)
    : source_(source), longest_(longest), chunk_(kChunkBytes) {}

LineLimitBuffer::int_type LineLimitBuffer::underflow() {
    if (long_line_ != 0) {
        return traits_type::eof();
    }
    std::streamsize got = source_.sgetn(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
    for (std::streamsize i = 0; i < got; ++i) {
        if (chunk_[static_cast<std::size_t>(i)] == '\n') {
            ++line_;
            column_ = 0;
        } else if (++column_ > longest_) {
            long_line_ = line_;
            // Cuts the chunk before the first excess byte: with a limit of 3, "abcde" hands on
            // "abc".
            got = i;
            break;
        }
    }
    if (got <= 0) {
        return traits_type::eof();
    }
    setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
    return traits_type::to_int_type(chunk_[0]);
}

}  // namespace mirtak
