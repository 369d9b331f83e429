#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace mirtak {

// `x` rounded to a whole number with halves to even, bit for bit as std::nearbyint rounds it under
// the default rounding mode, the sign of a zero included. Below 2^(digits−2) in magnitude, adding
// 1.5 × 2^(digits−1) leaves the sum no fraction bit, so the addition rounds as nearbyint does and
// taking the constant off again is exact: two additions where the library call reloads the x87
// control word twice, which made it the dearest part of a move's arithmetic. Larger values (whole
// already), infinities and NaN go to the library.
inline long double round_whole(long double x) {
    constexpr int kDigits = std::numeric_limits<long double>::digits;
    constexpr long double kNoFractionBits = [] {
        long double m = 1.5L;
        for (int i = 1; i < kDigits; ++i) {
            m *= 2;
        }
        return m;
    }();
    constexpr long double kLimit = kNoFractionBits / 3;
    if (!(std::fabs(x) < kLimit)) {
        return std::nearbyint(x);
    }
    return std::copysign((x + kNoFractionBits) - kNoFractionBits, x);
}

// A distance in motor steps, rounded to the nearest whole step with halves to even (the default
// rounding mode). A value beyond the 32-bit step range saturates at ±(2^31 − 1), so the count can
// always be negated and its absolute value taken, and a NaN counts as no step: a wild coordinate or
// setting can never make the step arithmetic undefined.
inline std::int32_t round_to_steps(long double steps) {
    if (std::isnan(steps)) {
        return 0;
    }
    const long double r = round_whole(steps);
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    constexpr auto lo = -hi;
    if (r <= lo) {
        return lo;
    }
    if (r >= hi) {
        return hi;
    }
    return static_cast<std::int32_t>(r);
}

// The cumulative step count of an axis after `i` iterations of a straight move whose steps per
// lead step are `ratio` (0..1, i below 2^31): round(i × ratio) with the product in extended
// precision and halves to even. The product in double is within 2^-23 of the exact one and the
// extended one within 2^-33, so unless the double product lies within 2^-20 of a half-integer all
// three round to the same integer: only that narrow band, where ties live, pays for the extended
// product. The double product lies in [0, 2^31): adding 2^52 leaves no bit for a fraction, so the
// sum is the product rounded to a whole number as nearbyint rounds it, and taking 2^52 off again
// is exact; this costs two additions where the library call costs a call on every step.
inline std::int64_t interpolated_count(std::int64_t i, double ratio) {
    constexpr double kNoFractionBits = 0x1p52;
    const double product = static_cast<double>(i) * ratio;
    const double rounded = (product + kNoFractionBits) - kNoFractionBits;
    constexpr double kTieBand = 0.5 - 0x1p-20;
    if (std::fabs(product - rounded) < kTieBand) {
        return static_cast<std::int64_t>(rounded);
    }
    return static_cast<std::int64_t>(std::nearbyint(static_cast<long double>(i) * ratio));
}

}  // namespace mirtak
