#include "core/step_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

namespace mirtak {
namespace {

TEST(StepCountTest, RoundsHalvesToEvenAndSaturatesSymmetrically) {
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
        for (const double r :
             {std::nextafter(near_half, 0.0), near_half, std::nextafter(near_half, 1.0)}) {
            ASSERT_EQ(interpolated_count(lead, r), extended(lead, r)) << r << " i=" << lead;
        }
    }
}

}  // namespace
}  // namespace mirtak
