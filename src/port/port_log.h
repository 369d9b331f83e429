#pragma once

#include <array>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include "port/lpt_port_connection.h"

namespace mirtak {

// Every byte as its two upper-case hexadecimal digits.
constexpr std::array<char, 512> hex_pair_table() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (std::size_t i = 0; i < 256; ++i) {
        pairs[2 * i] = kDigits[i / 16];
        pairs[2 * i + 1] = kDigits[i % 16];
    }
    return pairs;
}

// Every number below 10 000 as its four decimal digits.
constexpr std::array<char, 40'000> four_digit_table() {
    std::array<char, 40'000> digits{};
    for (std::size_t i = 0; i < 10'000; ++i) {
        digits[4 * i] = static_cast<char>('0' + i / 1000);
        digits[4 * i + 1] = static_cast<char>('0' + i / 100 % 10);
        digits[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
        digits[4 * i + 3] = static_cast<char>('0' + i % 10);
    }
    return digits;
}

// What a line says between its time and its value, " W 78 ", for a read (0) or a write (1) at
// each address byte: eight characters a row, the last two never written out.
constexpr std::array<char, 8 * 512> kind_and_address_table() {
    constexpr auto hex = hex_pair_table();
    std::array<char, 8 * 512> rows{};
    for (std::size_t i = 0; i < 512; ++i) {
        char* row = rows.data() + 8 * i;
        row[0] = ' ';
        row[1] = i < 256 ? 'R' : 'W';
        row[2] = ' ';
        row[3] = hex[2 * (i % 256)];
        row[4] = hex[2 * (i % 256) + 1];
        row[5] = ' ';
    }
    return rows;
}

// A line's end, "5A\n", for each value byte: four characters a row, the last never written out.
constexpr std::array<char, 4 * 256> value_and_newline_table() {
    constexpr auto hex = hex_pair_table();
    std::array<char, 4 * 256> rows{};
    for (std::size_t i = 0; i < 256; ++i) {
        rows[4 * i] = hex[2 * i];
        rows[4 * i + 1] = hex[2 * i + 1];
        rows[4 * i + 2] = '\n';
    }
    return rows;
}

// The port log that the console and the window write for an operator checking the wiring: one
// line an access, `<ns since start> <R|W> <address byte> <value>`, both bytes in two upper-case hex
// digits. A run makes millions of accesses, so the lines are formatted in place into one large
// buffer and handed to the sink a buffer at a time.
class PortLog {
  public:
    using Sink = std::function<void(std::string_view)>;
    // Where the sink is called. `in_place`: by flush(), on the thread adding the lines, as a full
    // buffer is handed on (the console, whose clock is its own). `own_thread`: on a thread of the
    // log's own, which is handed the full buffers and gives back their room once written, so that
    // a motion thread adding lines never waits on a file (it waits only when the sink is behind
    // by every buffer the log has).
    enum class Writing { in_place, own_thread };

    explicit PortLog(Sink sink, Writing writing = Writing::in_place);
    // Hands on what is still buffered and, on its own thread, waits until all is written.
    ~PortLog();
    PortLog(const PortLog&) = delete;
    PortLog& operator=(const PortLog&) = delete;

    // From the thread whose accesses are logged, one at a time (the access lock orders them).
    void add(std::int64_t ns, const PortAccess& access) {
        if (used_ + kLongestLine > kBufferSize || flush_asked_.load(std::memory_order_relaxed)) {
            flush();
        }
        char* out = buffer_ + used_;
        // Consecutive lines nearly always fall in the same ten microseconds: the digits down to
        // those are kept, and such a line copies them and looks up its last four. The general
        // conversion was most of what a line cost.
        std::uint64_t into_window = static_cast<std::uint64_t>(ns) - window_start_;
        if (into_window >= kWindowNs) {
            if (ns < kNsPerSecond) {
                out = std::to_chars(out, out + kLongestLine, static_cast<long long>(ns)).ptr;
                used_ = static_cast<std::size_t>(write_access(out, access) - buffer_);
                return;
            }
            start_window(ns);
            into_window = static_cast<std::uint64_t>(ns) - window_start_;
        }
        // The whole prefix at once, a fixed size being cheaper than the length; what lies beyond
        // it is overwritten next.
        std::memcpy(out, prefix_.data(), prefix_.size());
        out += prefix_length_;
        std::memcpy(out, kFourDigits.data() + 4 * into_window, 4);
        used_ = static_cast<std::size_t>(write_access(out + 4, access) - buffer_);
    }

    // Hands every buffered line on now: to the sink in place, to the log's thread otherwise. From
    // the thread adding the lines, or from another one holding the access lock while none adds.
    void flush();
    // From any thread, without the access lock: the thread adding the lines hands them on with its
    // next line. A motion run's lines are written out a few times a second so.
    void ask_for_flush() { flush_asked_.store(true, std::memory_order_relaxed); }

  private:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 18;
    // A 64-bit count with its sign, the nine characters after it, and room for the unused ends
    // of the rows they are copied from.
    static constexpr std::size_t kLongestLine = 20 + 9 + 3;
    static constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    static constexpr std::uint64_t kWindowNs = 10'000;
    // No time falls in the window before the first one is started (nor any in the first second,
    // which is written whole).
    static constexpr std::uint64_t kNoWindow = std::uint64_t{1} << 63;

    static constexpr std::array<char, 40'000> kFourDigits = four_digit_table();
    static constexpr std::array<char, 8 * 512> kKindAndAddress = kind_and_address_table();
    static constexpr std::array<char, 4 * 256> kValueAndNewline = value_and_newline_table();

    // " W 78 5A\n" after the time.
    static char* write_access(char* out, const PortAccess& access) {
        const std::size_t row = (access.write ? 256 : 0) + access.address;
        std::memcpy(out, kKindAndAddress.data() + 8 * row, 8);
        std::memcpy(out + 6, kValueAndNewline.data() + 4 * std::size_t{access.value}, 4);
        return out + 9;
    }

    // The ten microseconds `ns` (at least a second) falls in: its seconds (at most ten digits,
    // formatted anew only when a second passes) and the next five digits.
    void start_window(std::int64_t ns) {
        window_start_ = static_cast<std::uint64_t>(ns - ns % static_cast<std::int64_t>(kWindowNs));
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
        std::memcpy(out + 1, kFourDigits.data() + 4 * std::size_t{tens_of_us % 10'000}, 4);
        prefix_length_ = seconds_length_ + 5;
    }

    class Writer;

    Sink sink_;
    std::unique_ptr<char[]> own_buffer_;
    std::unique_ptr<Writer> writer_;
    // The buffer the lines go into: the log's own in place, else the writer's current one.
    char* buffer_ = nullptr;
    std::atomic<bool> flush_asked_{false};
    std::size_t used_ = 0;
    // The last line's time past the first second down to its ten microseconds: where those ten
    // microseconds begin, and in decimal its seconds, then five digits.
    std::uint64_t window_start_ = kNoWindow;
    std::uint64_t seconds_ = 0;
    std::array<char, 16> prefix_{};
    std::size_t seconds_length_ = 0;
    std::size_t prefix_length_ = 0;
};

}  // namespace mirtak
