#include "import/dxf_group_stream.h"

#include <charconv>
#include <cstring>

namespace mirtak {
namespace {

// Room for a group code's digits and the two line ends.
constexpr std::size_t kCodeRoom = 16;

}  // namespace

DxfGroupStream::DxfGroupStream(DxfGroups& groups, Seen seen)
    : groups_(groups), seen_(std::move(seen)), lines_(kCodeRoom + kLongestDxfLine) {}

void DxfGroupStream::rethrow_failure() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

DxfGroupStream::int_type DxfGroupStream::underflow() {
    if (failure_ || ended_) {
        return traits_type::eof();
    }
    int code = 0;
    std::string_view value;
    try {
        if (!groups_.next(code, value)) {
            return traits_type::eof();
        }
        seen_(code, value);
        ended_ = code == 0 && value == "EOF";
        if (lines_.size() < kCodeRoom + value.size()) {
            lines_.resize(kCodeRoom + value.size());
        }
    } catch (...) {
        failure_ = std::current_exception();
        return traits_type::eof();
    }
    char* end = std::to_chars(lines_.data(), lines_.data() + kCodeRoom, code).ptr;
    *end++ = '\n';
    std::memcpy(end, value.data(), value.size());
    end += value.size();
    *end++ = '\n';
    setg(lines_.data(), lines_.data(), end);
    return traits_type::to_int_type(lines_[0]);
}

}  // namespace mirtak
