#include "port/port_log.h"

#include <utility>

namespace mirtak {

PortLog::PortLog(Sink sink) : sink_(std::move(sink)), buffer_(new char[kBufferSize]) {}

PortLog::~PortLog() {
    flush();
}

void PortLog::flush() {
    if (used_ > 0) {
        sink_(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }
}

}  // namespace mirtak
