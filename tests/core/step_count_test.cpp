#include "core/step_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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

}  // namespace
}  // namespace mirtak
