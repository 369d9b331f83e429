#include "jobs/job_rounding.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mirtak {
namespace {

TEST(JobRounding, ExactTiesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        int digits;
        double expected;
    };
    const Case cases[] = {
        {0.375, 2, 0.38},         {0.875, 2, 0.88},   {12.375, 2, 12.38},
        {0.125, 2, 0.12},         {3.4375, 3, 3.438}, {1.1875, 3, 1.188},
        {0.0625, 3, 0.062},       {2.5, 0, 2},        {3.5, 0, 4},
        {0.75, 1, 0.8},           {0.25, 1, 0.2},     {0.0078125, 6, 0.007812},
        {0.0234375, 6, 0.023438},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(round_to_digits(c.value, c.digits), c.expected) << c.value << " at " << c.digits;
        EXPECT_EQ(round_to_digits(-c.value, c.digits), -c.expected)
            << -c.value << " at " << c.digits;
    }
}

// Every double tie at N digits is j / 2^(N+1) with j odd; times 10^N it is j * 5^N / 2, whose
// even neighbour is worked out here in integers. Ties from every digit count, with whole parts.
TEST(JobRounding, EveryDigitCountRoundsItsTiesToEven) {
    std::int64_t power = 1;
    std::int64_t five_power = 1;
    for (int digits = 0; digits <= 9; ++digits) {
        const auto denominator = static_cast<double>(std::int64_t{2} << digits);
        int wrong = 0;
        for (std::int64_t j = 1; j < 20000; j += 2) {
            std::int64_t even = (j * five_power - 1) / 2;
            even += even % 2;
            const double tie = static_cast<double>(j) / denominator;
            const double expected = static_cast<double>(even) / static_cast<double>(power);
            wrong += round_to_digits(tie, digits) != expected;
            wrong += round_to_digits(-tie, digits) != -expected;
        }
        EXPECT_EQ(wrong, 0) << digits << " digits";
        power *= 10;
        five_power *= 5;
    }
}

}  // namespace
}  // namespace mirtak
