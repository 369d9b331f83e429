#include "common/platform_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/number_text.h"

namespace mirtak {
namespace {

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

TEST(FileErrorText, QuotesThePathAndAddsTheSystemReasonWhenKnown) {
    EXPECT_EQ(file_error_text("Не удаётся открыть файл", "/data/part.dxf"),
              "Не удаётся открыть файл «/data/part.dxf»");
    EXPECT_EQ(file_error_text("Не удаётся записать файл", "/data/cfg.ini", ENOENT),
              "Не удаётся записать файл «/data/cfg.ini»: " + std::string(std::strerror(ENOENT)));
}

TEST(QuotedText, QuotesAShortPrefixWithControlCharactersShownVisibly) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string forty(40, '7');
    const Case cases[] = {
        {"12,5x", "«12,5x»"},
        {"", "«»"},
        {forty, "«" + forty + "»"},
        {forty + "8", "«" + forty + "…»"},
        {std::string("1\0"
                     "2",
                     3),
         "«1␀2»"},
        {"\t1\r\n\x1b\x7f", "«␉1␍␊␛␡»"},
        // Forty characters, not forty bytes: a Cyrillic text is cut between its letters.
        {std::string(30, 'x') + "переменная длина", "«" + std::string(30, 'x') + "переменная…»"},
        // Bytes that are no UTF-8 character are each one character, shown as the replacement
        // character: a run of stray continuation bytes is cut like any other text, and a letter
        // never takes more than its own continuation bytes.
        {std::string(1000, '\x80'), "«" + repeated("�", 40) + "…»"},
        {"\xc3" + std::string(1000, '\xa9'), "«é" + repeated("�", 39) + "…»"},
        {"1\xff\xe2\x82", "«1���»"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted_text(c.text), c.expected) << c.expected;
    }
}

// The messages built on it stay whole and short however long or binary the offending text.
TEST(QuotedText, ConversionMessagesQuoteAShortPrefix) {
    const std::string huge = "1" + std::string(1 << 20, '0') + "x";
    const std::string with_nul(
        "12\0"
        "34",
        5);
    struct Case {
        const std::string* text;
        std::string expected;
    };
    const Case cases[] = {
        {&huge, "«1" + std::string(39, '0') + "…» — недопустимое число"},
        {&with_nul, "«12␀34» — недопустимое число"},
    };
    for (const Case& c : cases) {
        try {
            parse_fixed4(*c.text, ',');
            ADD_FAILURE() << c.expected;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
    try {
        parse_edit_integer(with_nul);
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "«12␀34» — недопустимое целое число");
    }
}

}  // namespace
}  // namespace mirtak
