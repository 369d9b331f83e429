/*
 * Checks the UTF-8 helpers against two tables: how many bytes the character at an offset takes,
 * with 0 for anything that is not whole and valid there, and which bytes a code point is written
 * as. The second test also measures what it wrote, so writer and reader must agree.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace mirtak {
namespace {

TEST(Utf8Test, ACharacterIsWholeOrNone) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t at;
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "a", 0, 1},
        {"NUL", std::string(1, '\0'), 0, 1},
        {"Cyrillic", "ж", 0, 2},
        {"a picture", "␀", 0, 3},
        {"beyond the first plane", "\U0001F600", 0, 4},
        {"the second of two", "aж", 1, 2},
        {"a stray continuation byte", "\x80", 0, 0},
        {"the middle of a character", "ж", 1, 0},
        {"an overlong lead", "\xC0\x80", 0, 0},
        {"a lead beyond U+10FFFF", "\xF5\x80\x80\x80", 0, 0},
        {"cut short by the end", "\xE2\x90", 0, 0},
        {"cut short by a byte that does not continue it",
         "\xE2\x90"
         "a",
         0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_character_length(c.text, c.at), c.length) << c.what;
    }
}

TEST(Utf8Test, EachLengthOfCodePointIsWrittenAsItReadsBack) {
    struct Case {
        char32_t code;
        std::string bytes;
    };
    // The codes sit on both sides of each change of length: 0x7F is the last in one byte and 0x80
    // the first in two, then 0x7FF and 0x800, 0xFFFF and 0x10000.
    const Case cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {U'ж', "ж"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {U'␡', "␡"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // The "x" must survive, so append_utf8 has to add rather than replace; the character then
        // starts at offset 1.
        std::string out = "x";
        append_utf8(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.code);
        EXPECT_EQ(utf8_character_length(out, 1), c.bytes.size()) << static_cast<unsigned>(c.code);
    }
}

}  // namespace
}  // namespace mirtak
