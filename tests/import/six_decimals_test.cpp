// The drawing writer's numbers, against the general conversion they stand in for.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_error.h"
#include "import/six_decimals.h"

namespace mirtak {
namespace {

// std::to_chars to six decimals, its trailing zeros dropped but one, a zero without its sign.
std::string general(double v) {
    std::array<char, 400> digits{};
    char* end =
        std::to_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed, 6)
            .ptr;
    while (end[-1] == '0') {
        --end;
    }
    if (end[-1] == '.') {
        ++end;
    }
    const std::string text(digits.data(), end);
    return text == "-0.0" ? "0.0" : text;
}

std::string fast(double v) {
    std::array<char, kSixDecimalsLongest> text{};
    return {text.data(), six_decimals(v, text.data())};
}

TEST(SixDecimals, WritesWhatTheGeneralConversionWrites) {
    std::vector<double> values{0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               12.5,
                               0.1,
                               1e-7,
                               -1e-7,
                               4e-7,
                               5e-7,
                               6e-7,
                               0.0000005,
                               0.0000015,
                               0.0000025,
                               1e6,
                               -1e6,
                               999999999999.9998,
                               -999999999999.9998,
                               std::numeric_limits<double>::denorm_min(),
                               -std::numeric_limits<double>::min(),
                               123456.7890125,
                               2.0000005};
    // Halfway cases the binary value holds exactly: n/128 and n/64 end in 5 at the seventh
    // decimal, and round to the even sixth.
    for (int n = -300; n <= 300; ++n) {
        values.push_back(n / 128.0);
        values.push_back(n / 64.0 + 1000);
    }
    // Either side of every rounding boundary, and numbers of every size that is written.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int k = 0; k < 200000; ++k) {
        const double v = unit(random) * std::pow(10.0, k % 19 - 7);
        values.push_back(v);
        const double boundary = (std::round(v * 1e6) + 0.5) / 1e6;
        values.push_back(boundary);
        values.push_back(std::nextafter(boundary, 0.0));
        values.push_back(std::nextafter(boundary, 1e13));
    }
    int differing = 0;
    for (const double v : values) {
        if (fast(v) != general(v) && ++differing < 10) {
            ADD_FAILURE() << std::hexfloat << v << ": " << fast(v) << " against " << general(v);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(SixDecimals, RefusesWhatNoFileHolds) {
    for (const double v :
         {1e12, -1e12, 1e300, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(fast(v), ImportError) << v;
    }
}

}  // namespace
}  // namespace mirtak
