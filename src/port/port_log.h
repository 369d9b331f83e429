#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "port/lpt_port_connection.h"

namespace mirtak {

// The port log that the console and the window write for an operator checking the wiring: one
// line an access, `<ns since start> <R|W> <address byte> <value>`, both bytes in two upper-case hex
// digits. A run makes millions of accesses, so the lines are formatted in place into one large
// buffer and handed to the sink a buffer at a time.
class PortLog {
  public:
    using Sink = std::function<void(std::string_view)>;

    explicit PortLog(Sink sink);
    // Hands on what is still buffered.
    ~PortLog();
    PortLog(const PortLog&) = delete;
    PortLog& operator=(const PortLog&) = delete;

    void add(std::int64_t ns, const PortAccess& access) {
        if (used_ + kLongestLine > kBufferSize) {
            flush();
        }
        char* out = buffer_.get() + used_;
        out = std::to_chars(out, out + kLongestLine, static_cast<long long>(ns)).ptr;
        out[0] = ' ';
        out[1] = access.write ? 'W' : 'R';
        out[2] = ' ';
        out[3] = kHexDigits[access.address >> 4];
        out[4] = kHexDigits[access.address & 0xF];
        out[5] = ' ';
        out[6] = kHexDigits[access.value >> 4];
        out[7] = kHexDigits[access.value & 0xF];
        out[8] = '\n';
        used_ = static_cast<std::size_t>(out + 9 - buffer_.get());
    }

    // Hands every buffered line to the sink now.
    void flush();

  private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 18;
    // A 64-bit count with its sign, and the nine characters after it.
    static constexpr std::size_t kLongestLine = 20 + 9;
    static constexpr char kHexDigits[] = "0123456789ABCDEF";

    Sink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace mirtak
