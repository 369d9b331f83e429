/*
 * Serves the lines that LineReader::next cannot find whole in the buffer, and checks line lengths
 * for text already in memory. next_long refills the buffer from the source and, when a line
 * crosses its end, joins the pieces in carry_. A returned view points into either the buffer or
 * carry_, so the next call may overwrite it.
 */
#include "job_readers/line_reader.h"

#include <cstring>
#include <string>

#include "common/platform_error.h"

namespace mirtak {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

std::string_view without_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

[[noreturn]] void throw_too_long(std::size_t line_number, const std::string& file) {
    throw FileError("Строка " + std::to_string(line_number) +
                    (file.empty() ? std::string() : " файла «" + file + "»") +
                    " длиннее 8 МБ: это не файл задания, чтение прервано");
}

const char* find_lf(const char* from, const char* to) {
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
}

}  // namespace

LineReader::LineReader(ByteSource& source)
    : source_(source), buffer_(std::make_unique<char[]>(kBufferSize)) {}

bool LineReader::refill() {
    const std::size_t got = source_.read(buffer_.get(), kBufferSize);
    pos_ = buffer_.get();
    end_ = pos_ + got;
    return got > 0;
}

void LineReader::carry(const char* from, const char* to) {
    // Checked before appending, so carry_ never grows past the limit, even when the input has no
    // line feed at all.
    if (carry_.size() + static_cast<std::size_t>(to - from) > kMaxLineBytes) {
        throw_too_long(line_number_, source_.name());
    }
    carry_.append(from, to);
}

void check_line_lengths(std::string_view text, const std::string& file) {
    std::size_t number = 1;
    for (const char* from = text.data(); from < text.data() + text.size(); ++number) {
        const char* end = text.data() + text.size();
        const char* lf = find_lf(from, end);
        const char* line_end = lf != nullptr ? lf : end;
        if (without_cr(std::string_view(from, static_cast<std::size_t>(line_end - from))).size() >
            LineReader::kMaxLineBytes) {
            throw_too_long(number, file);
        }
        from = line_end + 1;
    }
}

bool LineReader::next_long(std::string_view& line) {
    if (pos_ == end_ && !refill()) {
        return false;
    }
    // Counted before the line is collected, so that an error from carry names the line being read.
    ++line_number_;
    if (const char* lf = find_lf(pos_, end_)) {
        line = without_cr(std::string_view(pos_, static_cast<std::size_t>(lf - pos_)));
        pos_ = lf + 1;
        return true;
    }
    // The line runs past the buffer: collect it whole.
    carry_.clear();
    // The piece must be copied out first, because refill overwrites the buffer it lies in.
    carry(pos_, end_);
    pos_ = end_;
    while (refill()) {
        if (const char* lf = find_lf(pos_, end_)) {
            carry(pos_, lf);
            pos_ = lf + 1;
            // Stripped only after joining, since the carriage return may have ended the previous
            // buffer and the line feed begun this one.
            line = without_cr(carry_);
            return true;
        }
        carry(pos_, end_);
        pos_ = end_;
    }
    // The input ended without a line feed, so a trailing carriage return stays part of the line.
    line = carry_;
    return true;
}

}  // namespace mirtak
