#include "import/dxf_group_stream.h"

#include <array>
#include <charconv>

namespace mirtak {

void DxfGroupStream::rethrow_failure() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

DxfGroupStream::int_type DxfGroupStream::underflow() {
    if (failure_ || ended_) {
        return traits_type::eof();
    }
    try {
        int code = 0;
        if (!groups_.next(code, value_)) {
            return traits_type::eof();
        }
        seen_(code, value_);
        ended_ = code == 0 && value_ == "EOF";
        std::array<char, 16> digits{};
        lines_.assign(digits.data(),
                      std::to_chars(digits.data(), digits.data() + digits.size(), code).ptr);
    } catch (...) {
        failure_ = std::current_exception();
        return traits_type::eof();
    }
    lines_ += '\n';
    lines_ += value_;
    lines_ += '\n';
    setg(lines_.data(), lines_.data(), lines_.data() + lines_.size());
    return traits_type::to_int_type(lines_[0]);
}

}  // namespace mirtak
