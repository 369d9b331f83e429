#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace mirtak {

// A distance in motor steps, rounded to the nearest whole step with halves to even (the default
// rounding mode). A value beyond the 32-bit step range saturates at ±(2^31 − 1), so the count can
// always be negated and its absolute value taken, and a NaN counts as no step: a wild coordinate or
// setting can never make the step arithmetic undefined.
inline std::int32_t round_to_steps(long double steps) {
    if (std::isnan(steps)) {
        return 0;
    }
    const long double r = std::nearbyint(steps);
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

}  // namespace mirtak
