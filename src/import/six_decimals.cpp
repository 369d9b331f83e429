/*
 * Writes a number as decimal text with one to six decimals, rounded exactly in integer arithmetic
 * rather than in floating point. The double is split into its bits, scaled to whole millionths,
 * and the digits are copied out in pairs. The caller owns the buffer and gets back the end of the
 * text, with no terminating zero; 20 characters are enough for any accepted value.
 */
#include "import/six_decimals.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "import/import_error.h"

namespace mirtak {
namespace {

__extension__ using Wide = unsigned __int128;

constexpr std::uint64_t kMillion = 1'000'000;

// The two digits of n start at offset 2n: 37 is found at 74.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* zero(char* out) {
    std::memcpy(out, "0.0", 3);
    return out + 3;
}

}  // namespace

char* six_decimals(double value, char* out) {
    // Written as a negation so that NaN is refused along with infinities.
    if (!(std::fabs(value) < 1e12)) {
        throw ImportError("число не помещается в строку файла");
    }
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    // Normal numbers leave their top bit unstored; subnormal ones have none.
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
    }
    // |value| = mantissa · 2^-shift; below 2^40 (1.1e12) the shift is at least 13.
    const int shift = 1075 - (biased == 0 ? 1 : biased);
    // |value| · 10^6 = mantissa · 10^6 / 2^shift, mantissa · 10^6 below 2^73.
    std::uint64_t millionths = 0;
    // From 74 on, the scaled value is under half a millionth and rounds to zero.
    if (shift < 74) {
        const Wide scaled = Wide{mantissa} * kMillion;
        const Wide quotient = scaled >> shift;
        const Wide rest = scaled - (quotient << shift);
        const Wide half = Wide{1} << (shift - 1);
        millionths = static_cast<std::uint64_t>(quotient);
        // Ties go to the even neighbour: 1/128 is 7812.5 millionths and gives 0.007812, while
        // 3/128 is 23437.5 and gives 0.023438.
        if (rest > half || (rest == half && (millionths & 1) != 0)) {
            ++millionths;
        }
    }
    // Tested after rounding and before the sign, so a tiny negative value gives 0.0, not -0.0.
    if (millionths == 0) {
        return zero(out);
    }
    if (negative) {
        *out++ = '-';
    }
    // A drawing's numbers have a few whole digits: up to four as pairs.
    const std::uint64_t whole = millionths / kMillion;
    if (whole < 10) {
        *out++ = static_cast<char>('0' + whole);
    } else if (whole < 100) {
        std::memcpy(out, kPairs + 2 * whole, 2);
        out += 2;
    } else if (whole < 1000) {
        *out++ = static_cast<char>('0' + whole / 100);
        std::memcpy(out, kPairs + 2 * (whole % 100), 2);
        out += 2;
    } else if (whole < 10000) {
        std::memcpy(out, kPairs + 2 * (whole / 100), 2);
        std::memcpy(out + 2, kPairs + 2 * (whole % 100), 2);
        out += 4;
    } else {
        const auto written = std::to_chars(out, out + 13, whole);
        if (written.ec != std::errc{}) {
            throw ImportError("число не помещается в строку файла");
        }
        out = written.ptr;
    }
    *out++ = '.';
    // Three pairs of digits, then the zeros at the end dropped but one.
    const auto fraction = static_cast<std::uint32_t>(millionths % kMillion);
    // All six digits are written before trimming, so the buffer needs room for them even when the
    // text ends sooner: for 1.05 the fraction 050000 is cut to 05.
    std::memcpy(out, kPairs + 2 * (fraction / 10000), 2);
    std::memcpy(out + 2, kPairs + 2 * (fraction / 100 % 100), 2);
    std::memcpy(out + 4, kPairs + 2 * (fraction % 100), 2);
    int digits = 6;
    while (digits > 1 && out[digits - 1] == '0') {
        --digits;
    }
    return out + digits;
}

}  // namespace mirtak
