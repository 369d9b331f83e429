/*
 * Pins down how text becomes numbers and numbers become text, with the accepted spellings, the
 * rounding and the range limits set out as tables of cases. Some converters take the decimal
 * separator as an argument, while parse_edit_number and parse_settings_float accept point or
 * comma. Refused text is expected to raise ConversionError. The LocaleTest cases change the
 * numeric locale of the whole process and put it back, to show which results follow it and which
 * do not.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "common/platform_error.h"
#include "support/comma_locale.h"

namespace mirtak {
namespace {

struct Fixed4Case {
    const char* text;
    double expected;
};

TEST(ParseFixed4, ReadsTheEditForms) {
    // Rounding is to four decimals with halves to the even digit, decided on the written digits:
    // 0,00025 gives 0.0002 but 0,000250001 gives 0.0003. The two longest entries are the ends of a
    // signed 64-bit count of ten-thousandths. A double cannot tell 922337203685477,5807 from the
    // refused 922337203685477,5808, so the range has to be checked before the conversion to
    // double.
    const Fixed4Case cases[] = {
        {"12,5", 12.5},
        {"  12,5\t", 12.5},
        {"+12,5", 12.5},
        {"-12,5", -12.5},
        {"1,25E1", 12.5},
        {"1,25e1", 12.5},
        {"125e-1", 12.5},
        {"1,25E+1", 12.5},
        {"5,", 5.0},
        {",5", 0.5},
        {"-,5", -0.5},
        {"007", 7.0},
        {"1,23456", 1.2346},
        {"400,123456", 400.1235},
        {"0,00004", 0.0},
        {"0,00005", 0.0},     // a half rounds to the even 0
        {"0,00015", 0.0002},  // ... and up to the even 2
        {"0,00025", 0.0002},
        {"0,000250001", 0.0003},
        {"-0,00005", 0.0},
        {"2,5E-4", 0.0002},
        {"0E999999999999999999", 0.0},
        {"1E-999999999999", 0.0},
        {"922337203685477,5807", 922337203685477.5807},
        {"-922337203685477,5808", -922337203685477.5808},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_fixed4(c.text, ','), c.expected) << c.text;
    }
}

TEST(ParseFixed4, NeverGivesNegativeZero) {
    // 0.0 and -0.0 compare equal, so the table above would accept either; signbit is what sees the
    // difference.
    EXPECT_FALSE(std::signbit(parse_fixed4("-0", ',')));
    EXPECT_FALSE(std::signbit(parse_fixed4("-0,00001", ',')));
}

TEST(ParseFixed4, RejectsWhatIsNotANumber) {
    // The separator is the one passed in, so 12.5 is refused when that is a comma. So are
    // spellings that strtod would take, such as 0x10, inf and nan. A huge exponent is out of range
    // after a 1, while after a 0 it is still a valid 0 in the table above.
    const char* cases[] = {"",
                           " ",
                           "abc",
                           "12.5",
                           "1,2,3",
                           "1E",
                           "1E+",
                           "+",
                           ",",
                           "E5",
                           "1 2",
                           "--1",
                           "1-",
                           "0x10",
                           "1,5a",
                           "١",
                           "\0",
                           "12,5;",
                           "inf",
                           "nan",
                           "1e5e5",
                           "+-1",
                           "922337203685477,5808",
                           "-922337203685477,5809",
                           "1E19",
                           "1E999999999999"};
    for (const char* text : cases) {
        EXPECT_THROW(parse_fixed4(text, ','), ConversionError) << text;
    }
}

TEST(ParseFixed4, NamesTheTextInTheMessage) {
    try {
        parse_fixed4("abc", ',');
        // Reached only if the parser returns; without it a missing exception would let the test
        // pass.
        FAIL();
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), "«abc» — недопустимое число");
    }
}

TEST(ParseFloat, KeepsFullPrecision) {
    EXPECT_EQ(parse_float("0,05", ','), 0.05);
    EXPECT_EQ(parse_float("1,23456789012345", ','), 1.23456789012345);
    EXPECT_EQ(parse_float("-1,5E20", ','), -1.5e20);
    EXPECT_EQ(parse_float(" 400 ", ','), 400.0);
    EXPECT_EQ(parse_float("0.05", '.'), 0.05);
    // The two ends of the range are treated differently: too small a number becomes 0, too large a
    // one is refused.
    EXPECT_EQ(parse_float("1E-400", ','), 0.0);
    EXPECT_THROW(parse_float("1E400", ','), ConversionError);
    EXPECT_THROW(parse_float("0.05", ','), ConversionError);
    EXPECT_THROW(parse_float("", ','), ConversionError);
}

TEST(ParseEditInteger, ReadsInt32) {
    EXPECT_EQ(parse_edit_integer(" 42 "), 42);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(parse_edit_integer("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(parse_edit_integer("+2147483647"), 2147483647);
    for (const char* text :
         {"", "2147483648", "-2147483649", "1,0", "1e3", "x", "-", "99999999999999999999"}) {
        EXPECT_THROW(parse_edit_integer(text), ConversionError) << text;
    }
    try {
        parse_edit_integer("abc");
        FAIL();
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), "«abc» — недопустимое целое число");
    }
}

struct FormatCase {
    double value;
    const char* expected;
};

TEST(FormatGeneral, ShortestUpToFifteenDigits) {
    // At most 15 significant digits are kept, which turns 0.1 + 0.2 into 0,3. The exponent form is
    // already used at 1E15 and at 1E-6, while 0,00001 is still written out.
    const FormatCase cases[] = {
        {400, "400"},
        {0.05, "0,05"},
        {-0.05, "-0,05"},
        {1e-6, "1E-6"},
        {1.5e20, "1,5E20"},
        {1e-5, "0,00001"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {-0.0, "0"},
        {2.5e-7, "2,5E-7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_general(c.value, ','), c.expected) << c.value;
    }
    EXPECT_EQ(format_general(0.05, '.'), "0.05");
}

TEST(FormatFixed4, FourDecimalsNoTrailingZeros) {
    const FormatCase cases[] = {
        {12.5, "12,5"}, {0, "0"},   {-0.0, "0"},      {-0.00001, "0"}, {400.1235, "400,1235"},
        {0.6, "0,6"},   {6.0, "6"}, {-3.25, "-3,25"}, {1.00004, "1"},  {1e20, "1E20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_fixed4(c.value, ','), c.expected) << c.value;
    }
    EXPECT_EQ(format_fixed4(12.5, '.'), "12.5");
}

TEST(SeparatorSwap, OnlyTheSeparatorsChange) {
    // Each matching separator is swapped, not just the first, and blanks and letters stay: neither
    // function trims or checks for a number.
    EXPECT_EQ(dot_to_comma(" 1.2.3,x "), " 1,2,3,x ");
    EXPECT_EQ(comma_to_dot(" 1,2.3,x "), " 1.2.3.x ");
}

// The separator shown and written follows the process's numeric locale, read at every call; the
// edits and the settings files read '.' and ',' alike under either locale.
class LocaleTest : public ::testing::Test {
  protected:
    // The locale belongs to the whole process, so one left set would reach later tests. TearDown
    // also runs after GTEST_SKIP or a failed check.
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(LocaleTest, EditsAndFilesReadEitherSeparatorUnderEitherLocale) {
    struct Case {
        const char* text;
        double edit;      // parse_edit_number: four decimals
        double settings;  // parse_settings_float: full precision
    };
    const Case cases[] = {
        {"12.5", 12.5, 12.5},
        {"12,5", 12.5, 12.5},
        {"0.05", 0.05, 0.05},
        {"0,05", 0.05, 0.05},
        {" -1,25E1 ", -12.5, -12.5},
        {".5", 0.5, 0.5},
        {"5,", 5.0, 5.0},
        {"400.123456", 400.1235, 400.123456},
        {"400,123456", 400.1235, 400.123456},
        {"0.00015", 0.0002, 0.00015},
        {"0,00025", 0.0002, 0.00025},
    };
    const char* refused[] = {"1.2,3", "1,2.3", "1..2", "1,,2", ".", ",", "1.2.", "", "1;2"};
    for (const char* locale : {"C", kCommaLocale}) {
        if (std::setlocale(LC_NUMERIC, locale) == nullptr) {
            // C comes first in the loop, so its half has been checked by the time a missing comma
            // locale skips; the skip also leaves out the checks after the loop.
            GTEST_SKIP() << locale << " is not generated (scripts/install-deps makes it)";
        }
        EXPECT_EQ(locale_decimal_separator(), locale[0] == 'C' ? '.' : ',');
        for (const Case& c : cases) {
            EXPECT_EQ(parse_edit_number(c.text), c.edit) << locale << " " << c.text;
            EXPECT_EQ(parse_settings_float(c.text), c.settings) << locale << " " << c.text;
        }
        for (const char* text : refused) {
            EXPECT_THROW(parse_edit_number(text), ConversionError) << locale << " " << text;
            EXPECT_THROW(parse_settings_float(text), ConversionError) << locale << " " << text;
        }
    }
    // The converters with a named separator take that one alone, and none depends on the
    // locale's own float reader or writer.
    EXPECT_THROW(parse_fixed4("12.5", ','), ConversionError);
    EXPECT_THROW(parse_float("0,05", '.'), ConversionError);
    // The loop ended with the comma locale set, where the C library's own reader and writer would
    // use a comma.
    EXPECT_EQ(parse_float("0.05", '.'), 0.05);
    EXPECT_EQ(format_general(0.05, '.'), "0.05");
    EXPECT_EQ(format_fixed4(0.6, ','), "0,6");
}

// Whatever the locale: the JSON and SVG files the console writes are read by other programs.
TEST_F(LocaleTest, FileNumbersHaveAPointUnderEitherLocale) {
    const FormatCase fixed3[] = {
        {12.5, "12.500"}, {-0.0004, "0.000"}, {-3.25, "-3.250"}, {1e6, "1000000.000"}, {0, "0.000"},
    };
    // 1 / 3 takes 16 digits, enough to read back the same double; the 15 of format_general would
    // not be.
    const FormatCase exact[] = {
        {0.0025, "0.0025"}, {1.0 / 3, "0.3333333333333333"}, {-150, "-150"}};
    for (const char* locale : {"C", kCommaLocale}) {
        if (std::setlocale(LC_NUMERIC, locale) == nullptr) {
            GTEST_SKIP() << locale << " is not generated (scripts/install-deps makes it)";
        }
        for (const auto& c : fixed3) {
            EXPECT_EQ(format_point_fixed(c.value, 3), c.expected) << locale << " " << c.value;
        }
        for (const auto& c : exact) {
            EXPECT_EQ(format_point_exact(c.value), c.expected) << locale << " " << c.value;
        }
    }
}

}  // namespace
}  // namespace mirtak
