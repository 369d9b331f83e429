/*
 * Checks how one line of a program becomes a GcodeBlock: words looked up by letter, codes by
 * group, and comments, messages and the percent sign kept apart from them. Most tests read a line
 * and query the block directly. The last one turns the whole outcome, refusals included, into a
 * string, so that two ways of reading the same words can be compared.
 */
#include "job_readers/gcode_block.h"

#include <gtest/gtest.h>

#include <string>

#include "job_readers/gcode_error.h"

namespace mirtak {
namespace {

// Gives every line the number 1. A refused line throws GcodeError, which passes through here and
// fails the calling test; reading() below catches it instead.
GcodeBlock read(std::string_view line) {
    GcodeBlock block;
    read_gcode_block(line, 1, block);
    return block;
}

// The comparison is exact, so each value must be the very double that the compiler makes of the
// same decimal; a last-digit rounding error in the reader fails the test.
TEST(GcodeBlock, ValuesReadAsTheDecimalsTheyAre) {
    const struct {
        const char* line;
        char letter;
        double value;
    } cases[] = {
        {"X0.1", 'X', 0.1},
        {"x-.5", 'X', -0.5},
        {"X+7.", 'X', 7},
        {"X 12", 'X', 12},  // a whole number is units, not a digit format
        {"Y0012.3400", 'Y', 12.34},
        {"Z123456.789012", 'Z', 123456.789012},
        {"F1.0000000000000000001", 'F', 1},  // beyond fifteen digits: the general reader
        {"S00000000000000000000024000", 'S', 24000},
    };
    for (const auto& c : cases) {
        const GcodeBlock block = read(c.line);
        // Checked with ASSERT so that the value of a letter that was not read is never asked for.
        ASSERT_TRUE(block.has(c.letter)) << c.line;
        EXPECT_EQ(block.value(c.letter), c.value) << c.line;
    }
}

// Several codes fit on one line because each belongs to a different group; G90.1 and G91 do not
// clash, one being arc distance and the other distance. G codes are compared through g_code, with
// the digit after the point as its second argument, while M codes are plain numbers. A group with
// no code on the line gives -1, and code_word keeps leading zeros as written.
TEST(GcodeBlock, CodesTakeTheirGroupsAsTenthsOfTheirNumbers) {
    const GcodeBlock block = read("g01 G90.1 G017 m03 M6 G91 G98");
    EXPECT_EQ(block.code(GcodeGroup::motion), g_code(1));
    EXPECT_EQ(block.code(GcodeGroup::arc_distance), g_code(90, 1));
    EXPECT_EQ(block.code(GcodeGroup::plane), g_code(17));
    EXPECT_EQ(block.code(GcodeGroup::spindle), 3);
    EXPECT_EQ(block.code(GcodeGroup::tool_change), 6);
    EXPECT_EQ(block.code(GcodeGroup::distance), g_code(91));
    EXPECT_EQ(block.code(GcodeGroup::retract), g_code(98));
    EXPECT_EQ(block.code(GcodeGroup::units), -1);
    EXPECT_EQ(block.code_word(GcodeGroup::plane), "G017");
    EXPECT_EQ(read("G1.0X1").code(GcodeGroup::motion), g_code(1));
    EXPECT_EQ(read("G90.10").code(GcodeGroup::arc_distance), g_code(90, 1));
}

// Comments of a line are trimmed and joined with single blanks, whereas of several messages the
// last wins: "( msg ,x)(MSG,y)" gives the comments "x y" and the message "y". A message needs
// round brackets, MSG in any case and a comma. "(MSG,)" is a message with no text, which is why
// has_message exists beside the string.
TEST(GcodeBlock, CommentsAndMessagesAreKeptTrimmed) {
    const struct {
        const char* line;
        const char* comments;
        bool has_message;
        const char* message;
    } cases[] = {
        {"G0 X1 ( first )(second) ; third", "first second third", false, ""},
        {"(MSG, Insert the pen )", "Insert the pen", true, "Insert the pen"},
        {"( msg ,x)(MSG,y)", "x y", true, "y"},
        {"(MSG,)", "", true, ""},
        {"(MSG no comma)", "MSG no comma", false, ""},
        {"(MESSAGE, no)", "MESSAGE, no", false, ""},
        {";(MSG, not in a semicolon comment)", "(MSG, not in a semicolon comment)", false, ""},
        {"()", "", false, ""},
    };
    for (const auto& c : cases) {
        const GcodeBlock block = read(c.line);
        EXPECT_EQ(block.comments, c.comments) << c.line;
        EXPECT_EQ(block.has_message, c.has_message) << c.line;
        EXPECT_EQ(block.message, c.message) << c.line;
        EXPECT_FALSE(block.delimiter);
    }
    // Comments and a line number alone leave a block empty; a single word such as F100 does not.
    EXPECT_TRUE(read("(only a comment) ; and another").empty());
    EXPECT_TRUE(read("N10").empty());
    EXPECT_FALSE(read("N10 F100").empty());
    EXPECT_TRUE(read(" % (start)").delimiter);
}

// What a line reads as, every word with its value or code and its text, or its refusal.
std::string reading(std::string_view line) {
    GcodeBlock block;
    try {
        read_gcode_block(line, 1, block);
    } catch (const GcodeError& e) {
        // The refusal's text becomes the reading, so two readings must refuse with the same words
        // as well as at the same line.
        return e.what();
    }
    std::string out;
    // Going through the letters and then the groups in a fixed order makes the string independent
    // of the order of words on the line.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (block.has(letter)) {
            out +=
                std::string(block.word(letter)) + "=" + std::to_string(block.value(letter)) + " ";
        }
    }
    for (std::size_t group = 0; group < kGcodeGroupCount; ++group) {
        const auto g = static_cast<GcodeGroup>(group);
        // Absent groups give -1, so zero has to count as present: G0 is a real code.
        if (block.code(g) >= 0) {
            out += std::string(block.code_word(g)) + ":" + std::to_string(block.code(g)) + " ";
        }
    }
    return out;
}

// The usual line, words alone, has a reading of its own in one pass; a comment sends the same
// words through the general reading. Both must read every line alike, up to the refusals, so
// each line here is read bare and with a comment after it.
TEST(GcodeBlock, WordsReadTheSameWithOrWithoutAComment) {
    const char* lines[] = {
        "G1 X10.0500 Y10.0000",
        "g01x-.5y7.",
        "X1Y2Z3",
        "G0\tX1 \t Y2",
        "  G1 X1",
        "N10.5 G1 X1",
        "N0010 G90.1 G91.1",
        "M03 S12000",
        "M3.0 S1",
        "G1.0 X1",
        "G1.5 X1",
        "G90.10 G17",
        "G0 X999999999",
        "G0 X1000000000",
        "G0 X999999999.9999999",
        "G0 X123456789.123456",
        "G0 X1234567890123456",
        "G0 X12345678901.5",
        "G0 X0.0000001",
        "G0 X-0",
        "G1 X.",
        "G1 X-",
        "G1 X+5",
        "G1 X",
        "G1 X1 X2",
        "G0 G1 X1",
        "T1 M6",
        "N-5 G0 X1",
        "G1 X1.2.3",
        "G1 X1-2",
        "A1",
        "G4 P0.5",
        "G38.2 X1",
        "x1e3",
        "G10000 X1",
        "M100",
    };
    for (const char* line : lines) {
        // The added comment itself does not show in the result, because reading() leaves
        // block.comments out; any difference comes from the words.
        EXPECT_EQ(reading(line), reading(std::string(line) + " (c)")) << line;
    }
}

}  // namespace
}  // namespace mirtak
