#include "job_readers/gcode_block.h"

#include <gtest/gtest.h>

#include <string>

namespace mirtak {
namespace {

GcodeBlock read(std::string_view line) {
    GcodeBlock block;
    read_gcode_block(line, 1, block);
    return block;
}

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
        ASSERT_TRUE(block.has(c.letter)) << c.line;
        EXPECT_EQ(block.value(c.letter), c.value) << c.line;
    }
}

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
    EXPECT_TRUE(read("(only a comment) ; and another").empty());
    EXPECT_TRUE(read("N10").empty());
    EXPECT_FALSE(read("N10 F100").empty());
    EXPECT_TRUE(read(" % (start)").delimiter);
}

}  // namespace
}  // namespace mirtak
