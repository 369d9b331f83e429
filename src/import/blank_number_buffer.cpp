#include "import/blank_number_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace mirtak {

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;

bool real_code(int code) {
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
           (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
           (code >= 1010 && code <= 1059);
}

// The line as the library keeps it: up to a NUL, without the line end.
std::string_view as_kept(std::string_view line) {
    line = line.substr(0, std::min(line.find('\0'), line.size()));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

bool blank(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    });
}

}  // namespace

BlankNumberBuffer::BlankNumberBuffer(std::streambuf& source)
    : source_(source), chunk_(kChunkBytes) {}

void BlankNumberBuffer::take_line(std::string_view line) {
    const std::string_view kept = as_kept(line);
    if (!value_line_) {
        // As the library reads a code: strtol of the line, kept in an int.
        code_ = static_cast<int>(std::strtol(std::string(kept).c_str(), nullptr, 10));
        value_line_ = true;
        ++line_;
        return;
    }
    value_line_ = false;
    if (real_code(code_) && blank(kept)) {
        blank_line_ = line_;
        return;
    }
    ++line_;
}

BlankNumberBuffer::int_type BlankNumberBuffer::underflow() {
    for (;;) {
        if (blank_line_ != 0 || (source_ended_ && held_ == 0)) {
            return traits_type::eof();
        }
        std::memmove(chunk_.data(), chunk_.data() + held_at_, held_);
        std::size_t filled = held_;
        if (!source_ended_) {
            const std::streamsize got = source_.sgetn(
                chunk_.data() + held_, static_cast<std::streamsize>(chunk_.size() - held_));
            source_ended_ = got <= 0;
            filled += got > 0 ? static_cast<std::size_t>(got) : 0;
        }
        // Whole lines only are handed on; the unfinished last one waits for the next piece,
        // unless the file ends with it or it fills the piece.
        std::size_t handed = 0;
        for (std::size_t i = 0; i < filled && blank_line_ == 0; ++i) {
            if (chunk_[i] == '\n') {
                take_line(std::string_view(chunk_.data() + handed, i + 1 - handed));
                handed = blank_line_ == 0 ? i + 1 : handed;
            }
        }
        if (blank_line_ == 0 && handed < filled && (source_ended_ || filled == chunk_.size())) {
            take_line(std::string_view(chunk_.data() + handed, filled - handed));
            handed = blank_line_ == 0 ? filled : handed;
        }
        // The file ends after a code that asks for a number: the library reads its value blank.
        if (blank_line_ == 0 && source_ended_ && handed == filled && value_line_ &&
            real_code(code_)) {
            blank_line_ = line_;
        }
        held_at_ = handed;
        held_ = blank_line_ == 0 ? filled - handed : 0;
        if (handed != 0) {
            setg(chunk_.data(), chunk_.data(), chunk_.data() + handed);
            return traits_type::to_int_type(chunk_[0]);
        }
    }
}

}  // namespace mirtak
