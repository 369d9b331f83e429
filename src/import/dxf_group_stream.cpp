#include "import/dxf_group_stream.h"

#include <charconv>
#include <cstring>
#include <string>

#include "import/import_error.h"

namespace mirtak {
namespace {

// Room for a group code's digits and the two line ends.
constexpr std::size_t kCodeRoom = 16;
// The lines handed on at a time: an entity's groups, a few hundred bytes, or a long polyline's
// share of them.
constexpr std::size_t kLinesRoom = std::size_t{64} << 10;

}  // namespace

DxfGroupStream::DxfGroupStream(DxfGroups& groups, Seen seen)
    : groups_(groups), seen_(std::move(seen)), lines_(kLinesRoom) {}

void DxfGroupStream::rethrow_failure() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

bool DxfGroupStream::add() {
    const bool first = end_ == lines_.data();
    const std::size_t room = lines_.size() - static_cast<std::size_t>(end_ - lines_.data());
    if (!first && room < kCodeRoom + value_.size()) {
        return false;
    }
    if (first && lines_.size() < kCodeRoom + value_.size()) {
        lines_.resize(kCodeRoom + value_.size());
        end_ = lines_.data();
    }
    const auto written = std::to_chars(end_, end_ + kCodeRoom, code_);
    if (written.ec != std::errc{}) {
        throw ImportError("код группы " + std::to_string(code_) + " не помещается в строку");
    }
    seen_(code_, value_);
    ended_ = code_ == 0 && value_ == "EOF";
    end_ = written.ptr;
    *end_++ = '\n';
    std::memcpy(end_, value_.data(), value_.size());
    end_ += value_.size();
    *end_++ = '\n';
    waiting_ = false;
    return true;
}

DxfGroupStream::int_type DxfGroupStream::underflow() {
    if (failure_ || ended_) {
        return traits_type::eof();
    }
    end_ = lines_.data();
    try {
        // The group waiting, then those after it up to the next group 0, the end of the file or
        // the end of the room.
        while (!ended_) {
            if (!waiting_) {
                if (!groups_.next(code_, value_)) {
                    break;
                }
                waiting_ = true;
            }
            if ((code_ == 0 && end_ != lines_.data()) || !add()) {
                break;
            }
        }
    } catch (...) {
        // Told once the library has read the groups before.
        failure_ = std::current_exception();
        waiting_ = false;
    }
    if (end_ == lines_.data()) {
        return traits_type::eof();
    }
    setg(lines_.data(), lines_.data(), end_);
    return traits_type::to_int_type(lines_[0]);
}

}  // namespace mirtak
