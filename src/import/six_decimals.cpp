#include "import/six_decimals.h"

#include <bit>
#include <charconv>
#include <cstdint>

#include "import/import_error.h"

namespace mirtak {
namespace {

__extension__ using Wide = unsigned __int128;

constexpr std::uint64_t kMillion = 1'000'000;

}  // namespace

char* six_decimals(double value, char* out) {
    if (!(value < 1e12 && value > -1e12)) {
        throw ImportError("число не помещается в строку файла");
    }
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
    }
    // |value| = mantissa · 2^-shift; below 2^40 (1.1e12) the shift is at least 13.
    const int shift = 1075 - (biased == 0 ? 1 : biased);
    // |value| · 10^6 = mantissa · 10^6 / 2^shift, mantissa · 10^6 below 2^73.
    std::uint64_t millionths = 0;
    if (shift < 74) {
        const Wide scaled = Wide{mantissa} * kMillion;
        const Wide quotient = scaled >> shift;
        const Wide rest = scaled - (quotient << shift);
        const Wide half = Wide{1} << (shift - 1);
        millionths = static_cast<std::uint64_t>(quotient);
        if (rest > half || (rest == half && (millionths & 1) != 0)) {
            ++millionths;
        }
    }
    if (millionths == 0) {
        *out++ = '0';
        *out++ = '.';
        *out++ = '0';
        return out;
    }
    if (negative) {
        *out++ = '-';
    }
    out = std::to_chars(out, out + 13, millionths / kMillion).ptr;
    *out++ = '.';
    std::uint64_t fraction = millionths % kMillion;
    int digits = 6;
    while (digits > 1 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    for (int k = digits - 1; k >= 0; --k) {
        out[k] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return out + digits;
}

}  // namespace mirtak
