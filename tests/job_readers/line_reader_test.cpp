/*
 * Checks how LineReader cuts a byte stream into lines: where a line ends, which bytes stay in it,
 * and how long it may be. Each test passes its bytes through lines_of, which reads from memory
 * until next() returns false, and compares the collected lines.
 */
#include "job_readers/line_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

std::vector<std::string> lines_of(const std::string& bytes) {
    std::istringstream in(bytes);
    StreamSource source(in);
    LineReader reader(source);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) {
        // Copies the text out of the view, so the result does not depend on how long the reader
        // keeps it valid.
        lines.emplace_back(line);
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, SplitsAtLineFeedOnly) {
    const struct {
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\n", {"a\r"}},
        {"a\rb\rc", {"a\rb\rc"}},  // carriage returns alone end no line
        {"a\n\nb", {"a", "", "b"}},
        {"  0 \n\t10\n", {"  0 ", "\t10"}},  // blanks belong to the line
        {std::string("a\0b\n\0", 5), {std::string("a\0b", 3), std::string("\0", 1)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lines_of(c.bytes), c.expected) << testing::PrintToString(c.bytes);
    }
}

TEST(LineReader, KeepsLinesLongerThanItsBufferWhole) {
    const std::string long_line(1'000'000, 'x');
    EXPECT_EQ(lines_of("a\n" + long_line + "\r\nb"), (Lines{"a", long_line, "b"}));
    // With no line feed after it the last carriage return is part of the line, unlike the CR LF
    // above.
    EXPECT_EQ(lines_of(long_line + "\r"), (Lines{long_line + "\r"}));
}

TEST(LineReader, ALineBeyondTheLimitEndsTheReadingNamingTheLine) {
    const std::string longest(LineReader::kMaxLineBytes, 'x');
    EXPECT_EQ(lines_of("a\n" + longest + "\nb"), (Lines{"a", longest, "b"}));
    for (const std::string& end : {std::string("\n"), std::string()}) {
        try {
            lines_of("a\nb\n" + longest + "x" + end + "c\n");
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_STREQ(e.what(), "Строка 3 длиннее 8 МБ: это не файл задания, чтение прервано");
        }
    }
}

}  // namespace
}  // namespace mirtak
