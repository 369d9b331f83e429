/*
 * Checks the conversion of a drawing's number text, which accepts either decimal sign and rounds
 * to four decimals: 1.23456 gives 1.2346 and 0.00004 gives 0.
 */
#include "job_readers/dxf_number.h"

#include <gtest/gtest.h>

#include <string>

#include "common/platform_error.h"

namespace mirtak {
namespace {

TEST(DxfNumber, DotAndCommaBothServeAsThePoint) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12.5", 12.5},      {"12,5", 12.5},     {"1.25E1", 12.5}, {"1.25e1", 12.5},
        {"1.23456", 1.2346}, {"0.00004", 0.0},   {" -3.5 ", -3.5}, {"+7", 7.0},
        {"0.00015", 0.0002}, {"1.5E-3", 0.0015}, {".5", 0.5},      {"100", 100.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dxf_number(c.text), c.expected) << c.text;
    }
    // Longer than the on-stack copy: same rules.
    EXPECT_EQ(dxf_number(std::string(100, ' ') + "2.5" + std::string(100, ' ')), 2.5);
}

// Surrounding blanks are accepted but a trailing carriage return is not, so a caller must strip it
// first.
TEST(DxfNumber, AnythingElseIsAConversionError) {
    for (const char* text : {"", "abc", "1.2.3", "1,2.3", "12.5\r", "1e", "LINE"}) {
        EXPECT_THROW(dxf_number(text), ConversionError) << text;
    }
}

}  // namespace
}  // namespace mirtak
