/*
 * Finds what n motor steps do to a position, a phase index and the pacing clock without looping
 * over every step. The position jumps across stretches of equal rounded increments, and the phase
 * comes from a remainder. For pacing, step_law describes one step, repeated raises it to a power,
 * and apply moves the clock and stamp by the result.
 */
#include "core/step_arithmetic.h"

#include <algorithm>
#include <cmath>

namespace mirtak {

namespace {

// Both in one binade: the same sign and exponent, neither 0.
bool same_binade(double a, double b) {
    if (a == 0 || b == 0 || std::signbit(a) != std::signbit(b)) {
        return false;
    }
    int ea = 0;
    int eb = 0;
    std::frexp(a, &ea);
    std::frexp(b, &eb);
    return ea == eb;
}

// Sums in the max-plus algebra: kNever absorbs, and a sum past the counter's end stays there, as
// pacing_deadline holds a deadline.
std::int64_t plus(std::int64_t a, std::int64_t b) {
    // kNever is the smallest integer, so adding a positive number to it would give an
    // ordinary-looking time.
    if (a == PacingLaw::kNever || b == PacingLaw::kNever) {
        return PacingLaw::kNever;
    }
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A sum overflows only when both terms have the same sign, so the sign of b tells which
        // end was passed.
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : PacingLaw::kNever;
    }
    return sum;
}

}  // namespace

double advance_position(double position, double step_mm, std::int64_t n) {
    // NaN equals nothing, so the first step never counts as steady.
    double previous_increment = std::nan("");
    while (n > 0) {
        const double next = position + step_mm;
        const bool within = same_binade(position, next);
        const double increment = next - position;
        const bool steady = within && increment == previous_increment;
        position = next;
        --n;
        previous_increment = within ? increment : std::nan("");
        if (!steady || n == 0) {
            continue;
        }
        // The steps of this increment that stay inside the binade, a step's margin kept.
        int exponent = 0;
        std::frexp(position, &exponent);
        const double magnitude = std::fabs(position);
        const bool growing = std::signbit(increment) == std::signbit(position);
        const double room = growing ? std::ldexp(1.0, exponent) - magnitude
                                    : magnitude - std::ldexp(1.0, exponent - 1);
        // From 4 with step 0.5, two single steps reach 5; the room up to 8 is 3, which fits 6
        // steps, less 2 leaves 4, and the jump lands on 7. A negative result is clamped to no
        // jump.
        const auto fits = static_cast<std::int64_t>(room / std::fabs(increment)) - 2;
        const std::int64_t jump = std::clamp<std::int64_t>(fits, 0, n);
        position += static_cast<double>(jump) * increment;
        n -= jump;
    }
    return position;
}

int phase_after(int index, int direction, bool full_step, std::int64_t n) {
    if (full_step) {
        // Odd indices 1, 3, 5, 7 map to 0..3. One step back from 1 gives -1, which the added 4
        // below turns into 3, index 7.
        const std::int64_t k = ((index - 1) / 2 + direction * (n % 4)) % 4;
        return static_cast<int>((k + 4) % 4) * 2 + 1;
    }
    const std::int64_t k = (index - 1 + direction * (n % 8)) % 8;
    return static_cast<int>((k + 8) % 8) + 1;
}

PacingLaw step_law(std::int64_t period, bool even, std::int64_t pump, std::int64_t access) {
    PacingLaw law;
    law.clock_from_clock = plus(2 * pump, access);
    law.stamp_from_clock = pump;
    // A negative period leaves both stamp terms at kNever, so the clock terms win each maximum.
    if (period >= 0) {
        law.clock_from_stamp = plus(period, access);
        law.stamp_from_stamp = even ? period : PacingLaw::kNever;
    }
    return law;
}

// A max-plus matrix product: each entry takes the later of two routes, through the clock or the
// stamp left by the first law. Swapping the arguments generally changes the result.
PacingLaw then(const PacingLaw& first, const PacingLaw& second) {
    PacingLaw r;
    r.clock_from_clock = std::max(plus(second.clock_from_clock, first.clock_from_clock),
                                  plus(second.clock_from_stamp, first.stamp_from_clock));
    r.clock_from_stamp = std::max(plus(second.clock_from_clock, first.clock_from_stamp),
                                  plus(second.clock_from_stamp, first.stamp_from_stamp));
    r.stamp_from_clock = std::max(plus(second.stamp_from_clock, first.clock_from_clock),
                                  plus(second.stamp_from_stamp, first.stamp_from_clock));
    r.stamp_from_stamp = std::max(plus(second.stamp_from_clock, first.clock_from_stamp),
                                  plus(second.stamp_from_stamp, first.stamp_from_stamp));
    return r;
}

PacingLaw repeated(const PacingLaw& law, std::int64_t n) {
    // The identity law, so n = 0 leaves clock and stamp as they were.
    PacingLaw result{0, PacingLaw::kNever, PacingLaw::kNever, 0};
    PacingLaw square = law;
    for (; n > 0; n /= 2) {
        if (n % 2 == 1) {
            // For n = 5 the law itself and its fourth power are joined.
            result = then(result, square);
        }
        square = then(square, square);
    }
    return result;
}

void apply(const PacingLaw& law, std::int64_t& clock, std::int64_t& stamp) {
    // Both results are computed from the old clock and stamp before either is overwritten.
    const std::int64_t c =
        std::max(plus(law.clock_from_clock, clock), plus(law.clock_from_stamp, stamp));
    const std::int64_t s =
        std::max(plus(law.stamp_from_clock, clock), plus(law.stamp_from_stamp, stamp));
    clock = c;
    stamp = s;
}

}  // namespace mirtak
