/*
 * Compares the rounding of step counts with std::nearbyint on long double, which in the default
 * rounding mode sends halves to the even neighbour. Hand-picked values cover ties, limits and
 * special values, and random ones drawn from fixed seeds fill the space between, so that a failure
 * comes back on the next run. The three tests share no state.
 */
#include "core/step_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace mirtak {
namespace {

TEST(StepCountTest, RoundsHalvesToEvenAndSaturatesSymmetrically) {
    // The lower limit is -2147483647, not -2147483648, because a 32-bit count cannot hold
    // +2147483648 and negating the lowest value would overflow. NaN gives 0.
    const struct {
        long double steps;
        std::int32_t expected;
    } cases[] = {
        {0.5L, 0},       {1.5L, 2},           {-2.5L, -2},
        {1000.4L, 1000}, {1e12L, 2147483647}, {-1e12L, -2147483647},
        {NAN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_to_steps(c.steps), c.expected) << static_cast<double>(c.steps);
    }
    // Negating and taking the absolute value of any count stays defined.
    EXPECT_EQ(-round_to_steps(-1e12L), 2147483647);
}

// round_whole stands in for nearbyint: the same value and sign for halves (the ties), values a
// hair off them, zeros, the largest magnitudes the shortcut takes and the first it leaves to the
// library, infinities, NaN, and random values of every size.
TEST(StepCountTest, RoundWholeIsNearbyintBitForBit) {
    constexpr int kDigits = std::numeric_limits<long double>::digits;
    // With kDigits mantissa bits, numbers from 2^(kDigits - 2) up are spaced at least 0.5 apart,
    // and those just below it 0.25. With 64 bits the limit is 2^62, so its lower neighbour minus
    // 0.5 is 2^62 - 0.75, still a fraction to be rounded.
    const long double limit = std::ldexp(1.0L, kDigits - 2);
    std::vector<long double> values = {0.0L,
                                       -0.0L,
                                       0.3L,
                                       -0.3L,
                                       std::numeric_limits<long double>::denorm_min(),
                                       std::numeric_limits<long double>::infinity(),
                                       -std::numeric_limits<long double>::infinity(),
                                       std::numeric_limits<long double>::max(),
                                       limit,
                                       -limit,
                                       std::nextafter(limit, 0.0L),
                                       -std::nextafter(limit, 0.0L),
                                       std::nextafter(limit, 0.0L) - 0.5L,
                                       limit / 2 + 0.5L};
    for (int k = -1000; k <= 1000; ++k) {
        const long double half = k + 0.5L;
        // For 2.5 the targets are 0 and 6, giving the nearest representable values below and above
        // it; they round to 2 and 3, and the tie itself to 2.
        values.insert(values.end(),
                      {half, std::nextafter(half, 0.0L), std::nextafter(half, 2.0L * half + 1.0L)});
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-70, kDigits + 4);
    for (int n = 0; n < 200000; ++n) {
        // The second term is below 2^-40 in size; where long double is wider than double it can
        // fill bits that the scaled double leaves at zero.
        values.push_back(std::ldexp(static_cast<long double>(mantissa(random)), exponent(random)) +
                         static_cast<long double>(mantissa(random)) * 0x1p-40L);
    }
    for (const long double x : values) {
        const long double expected = std::nearbyint(x);
        const long double got = round_whole(x);
        // -0.0 == 0.0 holds, so the sign is compared by itself: -0.3 must give -0.0. NaN equals
        // nothing and is tested apart from the list.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << static_cast<double>(x);
        EXPECT_TRUE(got == expected) << static_cast<double>(x);
    }
    EXPECT_TRUE(std::isnan(round_whole(std::numeric_limits<long double>::quiet_NaN())));
}

// The interpolation's count must be the extended-precision rounding bit for bit, ties included:
// small ratios whose products land on halves, ratios a hair off a half, and the largest moves.
TEST(StepCountTest, InterpolatedCountIsTheExtendedRounding) {
    const auto extended = [](std::int64_t i, double ratio) {
        return static_cast<std::int64_t>(std::nearbyint(static_cast<long double>(i) * ratio));
    };
    const struct {
        std::int32_t delta;
        std::int32_t lead;
    } moves[] = {
        {0, 7},
        {7, 7},
        {1, 2},
        {3, 4},
        {1, 3},
        {2, 3},
        {5, 8},
        {7, 10},
        {-3, 7},
        {999, 1000},
        {1000, 2000},
        {1, 2147483646},
        {1073741823, 2147483646},
        {2147483645, 2147483647},
        {12345679, 98765432},
    };
    for (const auto& mv : moves) {
        const double ratio = std::fabs(static_cast<double>(mv.delta) / mv.lead);
        const std::int64_t n = std::llabs(mv.lead);
        // An error in the ratio grows with i, so long moves are checked at both ends, the first
        // 20000 steps here and the last ones below. For leads up to 20000 this loop already covers
        // the whole move.
        for (std::int64_t i = 1; i <= std::min<std::int64_t>(n, 20000); ++i) {
            ASSERT_EQ(interpolated_count(i, ratio), extended(i, ratio))
                << mv.delta << "/" << mv.lead << " i=" << i;
        }
        for (std::int64_t i = std::max<std::int64_t>(1, n - 20000); i <= n; ++i) {
            ASSERT_EQ(interpolated_count(i, ratio), extended(i, ratio))
                << mv.delta << "/" << mv.lead << " i=" << i;
        }
    }
    std::mt19937_64 random(19);
    std::uniform_int_distribution<std::int64_t> lead_of(1, 2147483647);
    for (int k = 0; k < 200000; ++k) {
        const std::int64_t lead = lead_of(random);
        const std::int64_t delta = std::uniform_int_distribution<std::int64_t>(0, lead)(random);
        const std::int64_t i = std::uniform_int_distribution<std::int64_t>(1, lead)(random);
        const double ratio = static_cast<double>(delta) / static_cast<double>(lead);
        ASSERT_EQ(interpolated_count(i, ratio), extended(i, ratio))
            << delta << "/" << lead << " i=" << i;
        // A product a hair either side of a half.
        const double near_half = (static_cast<double>(i % 1000) + 0.5) / static_cast<double>(lead);
        // lead times near_half comes out near (i % 1000) + 0.5. With lead 4 and i 2 it is 2.5 / 4
        // = 0.625, and 4 * 0.625 = 2.5 gives 2, while the next double above gives 3.
        for (const double r :
             {std::nextafter(near_half, 0.0), near_half, std::nextafter(near_half, 1.0)}) {
            ASSERT_EQ(interpolated_count(lead, r), extended(lead, r)) << r << " i=" << lead;
        }
    }
}

}  // namespace
}  // namespace mirtak
