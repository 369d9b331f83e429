#include "import/dxf_groups.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "import/import_error.h"

namespace mirtak {
namespace {

constexpr std::string_view kSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

enum class Value { text, real, int16, int32, int64, flag, bytes };

// How a binary DXF stores the value of each group code.
Value value_of(int code) {
    const auto in = [code](int from, int to) { return code >= from && code <= to; };
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) {
        return Value::real;
    }
    if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) ||
        in(1060, 1070)) {
        return Value::int16;
    }
    if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) {
        return Value::int32;
    }
    if (in(160, 169)) {
        return Value::int64;
    }
    if (in(290, 299)) {
        return Value::flag;
    }
    if (in(310, 319) || code == 1004) {
        return Value::bytes;
    }
    return Value::text;
}

// Large pieces: the file passes through the buffer once, with one line at most moved back. The
// buffer holds a piece, the start of a line before it and the line end kept after the bytes; it
// is left unfilled, so that a small file touches only the pages its bytes need.
constexpr std::size_t kReadPiece = std::size_t{1} << 20;
constexpr std::size_t kBufferSize = kReadPiece + kLongestDxfLine + 2;

bool blank(char c, bool code_line) {
    return c == '\n' || c == '\r' || (code_line && (c == ' ' || c == '\t'));
}

// The line as the library keeps it: without the line ends and, on a code line, the blanks at
// either end.
std::string_view stripped(std::string_view s, bool code_line) {
    while (!s.empty() && blank(s.back(), code_line)) {
        s.remove_suffix(1);
    }
    if (code_line) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
            s.remove_prefix(1);
        }
    }
    return s;
}

// A code line as every file has it, a few digits with blanks round them: its number, as strtol
// reads it. False for any other line.
bool plain_code(std::string_view text, int& code) {
    std::size_t k = 0;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) {
        ++k;
    }
    const std::size_t first = k;
    int read = 0;
    while (k < text.size() && k - first < 9 && text[k] >= '0' && text[k] <= '9') {
        read = read * 10 + (text[k] - '0');
        ++k;
    }
    if (k == first) {
        return false;
    }
    while (k < text.size() && blank(text[k], true)) {
        ++k;
    }
    code = read;
    return k == text.size();
}

}  // namespace

TextDxfGroups::TextDxfGroups(std::istream& in)
    : in_(*in.rdbuf()), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
    buffer_[0] = '\n';
}

void TextDxfGroups::read_more() {
    // What is left of the last piece is the start of a line, shorter than the longest.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const auto has_end = [this] {
        return end_ > kLongestDxfLine || std::memchr(buffer_.get(), '\n', end_) != nullptr;
    };
    while (!drained_ && !has_end()) {
        const std::streamsize got =
            in_.sgetn(buffer_.get() + end_, static_cast<std::streamsize>(kBufferSize - 1 - end_));
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
        } else {
            drained_ = true;
        }
    }
    buffer_[end_] = '\n';
    nul_ahead_ = std::memchr(buffer_.get(), '\0', end_) != nullptr;
}

bool TextDxfGroups::line(std::string_view& s) {
    if (ended_) {
        return false;
    }
    ++lines_;
    // A line end stands after the bytes read, so that the scan for one needs no bound: lines
    // are a few bytes long, shorter than the call of a search would take.
    const auto length_ahead = [this] {
        const char* p = buffer_.get() + begin_;
        while (*p != '\n') {
            ++p;
        }
        return static_cast<std::size_t>(p - (buffer_.get() + begin_));
    };
    std::size_t length = length_ahead();
    const auto whole = [&] { return begin_ + length < end_ && length <= kLongestDxfLine; };
    if (!whole() && !drained_ && length <= kLongestDxfLine) {
        read_more();
        length = length_ahead();
    }
    const char* start = buffer_.get() + begin_;
    if (whole()) {
        begin_ += length + 1;
    } else {
        // The file's last line, without a line end, or a line too long: the file ends with it.
        if (length > kLongestDxfLine) {
            long_line_ = lines_;
        }
        length = std::min(length, kLongestDxfLine);
        ended_ = true;
        begin_ = end_;
    }
    s = std::string_view(start, length);
    if (nul_ahead_) {
        s = s.substr(0, s.find('\0'));
    }
    return true;
}

bool TextDxfGroups::next(int& code, std::string_view& value) {
    std::string_view text;
    if (!line(text)) {
        return false;
    }
    int read = 0;
    if (!plain_code(text, read)) {
        code_.assign(stripped(text, true));
        read = static_cast<int>(std::strtol(code_.c_str(), nullptr, 10));
    }
    // The code's text is gone once the next line is read.
    if (!line(text)) {
        return false;
    }
    code_line_ = lines_ - 1;
    code = read;
    value = stripped(text, false);
    return true;
}

template <typename T>
void BinaryDxfGroups::decimal(T v) {
    std::array<char, 32> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), v);
    if (written.ec != std::errc{}) {
        throw ImportError("двоичный DXF: число на байте " + std::to_string(group_at_) +
                          " не помещается в строку");
    }
    value_.assign(digits.data(), written.ptr);
}

BinaryDxfGroups::BinaryDxfGroups(std::istream& in) : in_(*in.rdbuf()), offset_(kSentinel.size()) {
    // A drawing of version R12 or older gives each code one byte, 255 leading a code of two more;
    // later versions give every code two. The file opens with a SECTION (code 0) or a comment
    // (999), so its first two bytes tell which.
    const auto start = in_.pubseekoff(0, std::ios::cur, std::ios::in);
    std::array<char, 2> first{};
    if (in_.sgetn(first.data(), first.size()) == 2) {
        short_codes_ = first[0] == '\xff' || (first[0] == 0 && first[1] != 0);
    }
    in_.pubseekpos(start, std::ios::in);
}

unsigned BinaryDxfGroups::byte() {
    const auto c = in_.sbumpc();
    if (c == std::char_traits<char>::eof()) {
        throw ImportError("двоичный DXF обрывается на байте " + std::to_string(offset_));
    }
    ++offset_;
    return static_cast<unsigned char>(c);
}

unsigned long long BinaryDxfGroups::little_endian(int size) {
    unsigned long long v = 0;
    for (int k = 0; k < size; ++k) {
        v |= static_cast<unsigned long long>(byte()) << (8 * k);
    }
    return v;
}

bool BinaryDxfGroups::next(int& code, std::string_view& value) {
    if (in_.sgetc() == std::char_traits<char>::eof()) {
        return false;
    }
    const std::size_t at = offset_;
    group_at_ = at;
    code = static_cast<int>(byte());
    if (!short_codes_) {
        code |= static_cast<int>(byte() << 8);
    } else if (code == 255) {
        code = static_cast<int>(little_endian(2));
    }
    switch (value_of(code)) {
        case Value::real: {
            const double v = std::bit_cast<double>(static_cast<std::uint64_t>(little_endian(8)));
            if (!std::isfinite(v)) {
                throw ImportError("двоичный DXF: не число в группе " + std::to_string(code) +
                                  " на байте " + std::to_string(at));
            }
            decimal(v);
            break;
        }
        case Value::int16:
            decimal(static_cast<std::int16_t>(little_endian(2)));
            break;
        case Value::int32:
            decimal(static_cast<std::int32_t>(little_endian(4)));
            break;
        case Value::int64:
            decimal(static_cast<std::int64_t>(little_endian(8)));
            break;
        case Value::flag:
            decimal(byte());
            break;
        case Value::bytes: {
            // A text DXF holds a chunk as its bytes in hexadecimal.
            static constexpr char kHex[] = "0123456789ABCDEF";
            const unsigned size = byte();
            value_.clear();
            for (unsigned k = 0; k < size; ++k) {
                const unsigned b = byte();
                value_ += kHex[b >> 4];
                value_ += kHex[b & 15];
            }
            break;
        }
        case Value::text:
            value_.clear();
            for (unsigned b = byte(); b != 0; b = byte()) {
                if (value_.size() == kLongestDxfLine) {
                    throw ImportError("двоичный DXF: текст на байте " + std::to_string(at) +
                                      " длиннее " + std::to_string(kLongestDxfLine) +
                                      " байт: в чертеже DXF таких строк нет");
                }
                if (b == '\n' || b == '\r') {
                    throw ImportError("двоичный DXF: текст на байте " + std::to_string(at) +
                                      " с концом строки: в чертеже DXF таких нет");
                }
                value_ += static_cast<char>(b);
            }
            break;
    }
    value = value_;
    return true;
}

bool skip_binary_sentinel(std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    std::array<char, kSentinel.size()> head{};
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.gcount() == static_cast<std::streamsize>(head.size()) &&
        std::string_view(head.data(), head.size()) == kSentinel) {
        return true;
    }
    in.clear();
    in.seekg(start);
    return false;
}

}  // namespace mirtak
