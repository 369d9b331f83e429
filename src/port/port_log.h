#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include "port/lpt_port_connection.h"

namespace mirtak {

// Every number below base² as its two digits in `base`, upper case: two digits a lookup.
template <std::size_t base>
constexpr std::array<char, 2 * base * base> two_digit_table() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 2 * base * base> pairs{};
    for (std::size_t i = 0; i < base * base; ++i) {
        pairs[2 * i] = kDigits[i / base];
        pairs[2 * i + 1] = kDigits[i % base];
    }
    return pairs;
}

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
        char* out = write_time(buffer_.get() + used_, ns);
        out[0] = ' ';
        out[1] = access.write ? 'W' : 'R';
        out[2] = ' ';
        std::memcpy(out + 3, kHexPairs.data() + 2 * access.address, 2);
        out[5] = ' ';
        std::memcpy(out + 6, kHexPairs.data() + 2 * access.value, 2);
        out[8] = '\n';
        used_ = static_cast<std::size_t>(out + 9 - buffer_.get());
    }

    // Hands every buffered line to the sink now.
    void flush();

  private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 18;
    // A 64-bit count with its sign, and the nine characters after it.
    static constexpr std::size_t kLongestLine = 20 + 9;
    static constexpr std::int64_t kNsPerSecond = 1'000'000'000;

    static constexpr std::array<char, 200> kDigitPairs = two_digit_table<10>();
    static constexpr std::array<char, 512> kHexPairs = two_digit_table<16>();

    static void put_pair(char* out, std::uint32_t below_100) {
        std::memcpy(out, kDigitPairs.data() + 2 * below_100, 2);
    }

    // The time in decimal. Consecutive lines nearly always fall in the same ten microseconds, so
    // the digits down to those are kept and formatted anew only when they change (the seconds'
    // only when a second passes), and each line formats its last four digits: the general
    // conversion was most of what a line cost.
    char* write_time(char* out, std::int64_t ns) {
        if (ns < kNsPerSecond) {
            return std::to_chars(out, out + kLongestLine, static_cast<long long>(ns)).ptr;
        }
        const auto tens_of_us = static_cast<std::uint64_t>(ns / 10'000);
        const auto last_four = static_cast<std::uint32_t>(ns % 10'000);
        if (tens_of_us != prefix_tens_of_us_) {
            format_prefix(ns);
            prefix_tens_of_us_ = tens_of_us;
        }
        // The whole array at once, a fixed size being cheaper than the length; what lies beyond
        // the prefix is overwritten next.
        std::memcpy(out, prefix_.data(), prefix_.size());
        out += prefix_length_;
        put_pair(out, last_four / 100);
        put_pair(out + 2, last_four % 100);
        return out + 4;
    }

    // The seconds (at most ten digits) and the next five digits of `ns`, at least a second.
    void format_prefix(std::int64_t ns) {
        const auto seconds = static_cast<std::uint64_t>(ns / kNsPerSecond);
        if (seconds != seconds_) {
            seconds_ = seconds;
            const auto end =
                std::to_chars(prefix_.data(), prefix_.data() + prefix_.size(), seconds);
            seconds_length_ = static_cast<std::size_t>(end.ptr - prefix_.data());
        }
        const auto tens_of_us = static_cast<std::uint32_t>(ns % kNsPerSecond / 10'000);
        char* out = prefix_.data() + seconds_length_;
        out[0] = static_cast<char>('0' + tens_of_us / 10'000);
        put_pair(out + 1, tens_of_us / 100 % 100);
        put_pair(out + 3, tens_of_us % 100);
        prefix_length_ = seconds_length_ + 5;
    }

    Sink sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    // The last line's time past the first second down to its ten microseconds, in decimal: its
    // seconds, then five digits.
    std::uint64_t prefix_tens_of_us_ = 0;
    std::uint64_t seconds_ = 0;
    std::array<char, 16> prefix_{};
    std::size_t seconds_length_ = 0;
    std::size_t prefix_length_ = 0;
};

}  // namespace mirtak
