#include "import/dxf_groups.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

template <typename T>
std::string decimal(T v) {
    std::array<char, 32> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), v).ptr;
    return {digits.data(), end};
}

}  // namespace

bool TextDxfGroups::line(std::string& s, bool strip_spaces) {
    if (in_.eof()) {
        return false;
    }
    std::getline(in_, s);
    ++lines_;
    // The library keeps a line up to its first NUL, without the line end, and strips blanks at
    // either end of a code line.
    s.resize(std::min(s.size(), s.find('\0')));
    const auto blank = [strip_spaces](char c) {
        return c == '\n' || c == '\r' || (strip_spaces && (c == ' ' || c == '\t'));
    };
    while (!s.empty() && blank(s.back())) {
        s.pop_back();
    }
    if (strip_spaces) {
        s.erase(0, std::min(s.size(), s.find_first_not_of(" \t")));
    }
    return true;
}

bool TextDxfGroups::next(int& code, std::string& value) {
    while (!in_.eof()) {
        const long code_line = lines_ + 1;
        if (line(code_, true) && line(value, false)) {
            code_line_ = code_line;
            code = static_cast<int>(std::strtol(code_.c_str(), nullptr, 10));
            return true;
        }
    }
    return false;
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

bool BinaryDxfGroups::next(int& code, std::string& value) {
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
            value = decimal(v);
            break;
        }
        case Value::int16:
            value = decimal(static_cast<std::int16_t>(little_endian(2)));
            break;
        case Value::int32:
            value = decimal(static_cast<std::int32_t>(little_endian(4)));
            break;
        case Value::int64:
            value = decimal(static_cast<std::int64_t>(little_endian(8)));
            break;
        case Value::flag:
            value = decimal(byte());
            break;
        case Value::bytes: {
            // A text DXF holds a chunk as its bytes in hexadecimal.
            static constexpr char kHex[] = "0123456789ABCDEF";
            const unsigned size = byte();
            value.clear();
            for (unsigned k = 0; k < size; ++k) {
                const unsigned b = byte();
                value += kHex[b >> 4];
                value += kHex[b & 15];
            }
            break;
        }
        case Value::text:
            value.clear();
            for (unsigned b = byte(); b != 0; b = byte()) {
                if (value.size() == kLongestDxfLine) {
                    throw ImportError("двоичный DXF: текст на байте " + std::to_string(at) +
                                      " длиннее " + std::to_string(kLongestDxfLine) +
                                      " байт: в чертеже DXF таких строк нет");
                }
                if (b == '\n' || b == '\r') {
                    throw ImportError("двоичный DXF: текст на байте " + std::to_string(at) +
                                      " с концом строки: в чертеже DXF таких нет");
                }
                value += static_cast<char>(b);
            }
            break;
    }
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
