#include "import/bounded_line.h"

namespace mirtak {

BoundedLines::Got BoundedLines::next(std::string_view& line) {
    if (!in_.good()) {
        return Got::end;
    }
    in_.getline(buffer_.get(), static_cast<std::streamsize>(size_));
    const auto got = static_cast<std::size_t>(in_.gcount());
    if (got == 0 && in_.eof()) {
        return Got::end;
    }
    ++number_;
    // The buffer filled before the line ended: failbit without the end of the file.
    if (in_.fail() && !in_.eof()) {
        return Got::too_long;
    }
    // The "\n" was taken and counted unless the file ended first.
    line = std::string_view(buffer_.get(), in_.eof() ? got : got - 1);
    return Got::line;
}

}  // namespace mirtak
