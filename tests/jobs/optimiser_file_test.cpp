#include "jobs/optimiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "common/platform_error.h"
#include "job_readers/line_reader.h"
#include "jobs/optimiser_dxf.h"
#include "jobs/optimiser_name.h"
#include "jobs/optimiser_order.h"
#include "jobs/optimiser_pages.h"
#include "jobs/optimiser_segment.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// Joins lines with the given line end after each.
std::string text(std::initializer_list<std::string> lines, const std::string& eol = "\n") {
    std::string out;
    for (const std::string& line : lines) {
        out += line + eol;
    }
    return out;
}

std::string line_entity(const std::string& x1, const std::string& y1, const std::string& x2,
                        const std::string& y2) {
    return text({"LINE", "  8", "0", " 10", x1, " 20", y1, " 11", x2, " 21", y2, "  0"});
}

// A LINE as drawing programs write it: handle, owner, subclass markers, layer, Z codes.
std::string full_entity(const std::string& handle, const std::string& layer, const std::string& x1,
                        const std::string& y1, const std::string& x2, const std::string& y2) {
    return text({"LINE", "  5", handle,     "330", "1F", "100", "AcDbEntity", "  8",
                 layer,  "100", "AcDbLine", " 10", x1,   " 20", y1,           " 30",
                 "0.0",  " 11", x2,         " 21", y2,   " 31", "0.0",        "  0"});
}

class OptimiserFile : public testing::Test {
  protected:
    fs::path write_input(const std::string& content) { return dir_.write("part.dxf", content); }
    fs::path output() const { return dir_.path() / "part+.dxf"; }
    // Only the input remains: no output and no temporary file.
    bool nothing_written() const {
        return std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()) == 1;
    }

    TempFolder dir_;
};

struct RewriteCase {
    const char* name;
    std::string input;
    std::string expected;  // with CR LF line ends
};

// The case's name is enough in test listings; its texts would print as raw bytes.
void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.name;
}

class OptimiserRewrite : public OptimiserFile, public testing::WithParamInterface<RewriteCase> {};

TEST_P(OptimiserRewrite, WritesTheExpectedFile) {
    optimise_dxf_file(write_input(GetParam().input), output());
    EXPECT_EQ(dir_.read("part+.dxf"), GetParam().expected);
    EXPECT_EQ(dir_.read("part.dxf"), GetParam().input);
}

const std::string CRLF = "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Optimiser, OptimiserRewrite,
    testing::Values(
        RewriteCase{"ThreeSegments",
                    line_entity("10", "0", "20", "0") + line_entity("0", "0", "5", "0") +
                        line_entity("25", "0", "20", "0") + "EOF\n",
                    text({"LINE", "  8", "0",    " 10", "0",    " 20", "0",  " 11", "5",  " 21",
                          "0",    "  0", "LINE", "  8", "0",    " 10", "10", " 20", "0",  " 11",
                          "20",   " 21", "0",    "  0", "LINE", "  8", "0",  " 10", "20", " 20",
                          "0",    " 11", "25",   " 21", "0",    "  0", "EOF"},
                         CRLF)},
        // One segment: not reordered, but its numbers are written in the shortest form; a
        // comma, an exponent and four fraction digits are read as everywhere else.
        RewriteCase{"OneLineShortestNumbers", line_entity("12.50", "-0.5000", "1,25E1", "1.23456"),
                    text({"LINE", "  8", "0", " 10", "12.5", " 20", "-0.5", " 11", "12.5", " 21",
                          "1.2346", "  0"},
                         CRLF)},
        RewriteCase{"NoLineIsACopyWithCrLf", "  0\r\nCIRCLE\n 10\n12.50\r\n 40\n3\nEOF",
                    text({"  0", "CIRCLE", " 10", "12.50", " 40", "3", "EOF"}, CRLF)},
        // The Z codes, layers and colours belong to the entity's place in the file, not to the
        // segment moved there.
        RewriteCase{
            "ZCodesStayWithThePlace",
            text({"LINE", "  8", "far", " 10", "9",   " 20",  "9",   " 30",  "7",   " 11", "8",
                  " 21",  "8",   " 31", "7",   "  0", "LINE", "  8", "near", " 10", "1",   " 20",
                  "1",    " 30", "2",   " 11", "2",   " 21",  "2",   " 31",  "2",   "  0"}),
            text({"LINE", "  8", "far", " 10", "1",   " 20",  "1",   " 30",  "7",   " 11", "2",
                  " 21",  "2",   " 31", "7",   "  0", "LINE", "  8", "near", " 10", "8",   " 20",
                  "8",    " 30", "2",   " 11", "9",   " 21",  "9",   " 31",  "2",   "  0"},
                 CRLF)},
        // " 21" is the last code before "  0": its value is rewritten, and the CIRCLE after it,
        // whose " 10" and " 20" are short codes too, is left as it was.
        RewriteCase{"LastCodeBeforeEndAndNextEntityKept",
                    line_entity("3", "3", "4", "4") + line_entity("1", "1", "2", "2") +
                        text({"CIRCLE", "  8", "0", " 10", "5.50", " 20", "6.50", " 40", "1", "  0",
                              "EOF"}),
                    text({"LINE", "  8",  "0",   " 10",  "1",   " 20", "1",      " 11", "2",
                          " 21",  "2",    "  0", "LINE", "  8", "0",   " 10",    "3",   " 20",
                          "3",    " 11",  "4",   " 21",  "4",   "  0", "CIRCLE", "  8", "0",
                          " 10",  "5.50", " 20", "6.50", " 40", "1",   "  0",    "EOF"},
                         CRLF)},
        // The line after a code is itself tested: here the value line " 20" of " 10" is also a
        // code, so start X reads " 20" (20) and start Y the line after it.
        RewriteCase{"ValueLinesAreTested",
                    text({"LINE", "5", " 10", " 20", "7", " 11", "3", " 21", "4", "  0"}),
                    text({"LINE", "5", " 10", "20", "7", " 11", "3", " 21", "4", "  0"}, CRLF)}),
    [](const testing::TestParamInfo<RewriteCase>& param) { return std::string(param.param.name); });

// A value line that reads like a code is replaced and passed over, and the line after it is tested
// afresh: here the start X of the far entity is written " 20", a number with a leading blank. Its
// code lines all stay; only the value lines carry the segment moved there.
TEST_F(OptimiserFile, AValueReadingLikeACodeKeepsTheNextCodeLine) {
    const std::string input =
        text({"  0", "SECTION",    "  2", "ENTITIES", "  0", "LINE",     "  5", "2A",
              "100", "AcDbEntity", "  8", "0",        "100", "AcDbLine", " 10", " 20",
              " 20", "5",          " 11", "30",       " 21", "6",        "  0"}) +
        full_entity("2B", "0", "1", "1", "2", "2") + text({"ENDSEC", "  0", "EOF"});
    optimise_dxf_file(write_input(input), output());
    EXPECT_EQ(dir_.read("part+.dxf"),
              text({"  0", "SECTION",    "  2", "ENTITIES", "  0", "LINE",       "  5", "2A",
                    "100", "AcDbEntity", "  8", "0",        "100", "AcDbLine",   " 10", "1",
                    " 20", "1",          " 11", "2",        " 21", "2",          "  0", "LINE",
                    "  5", "2B",         "330", "1F",       "100", "AcDbEntity", "  8", "0",
                    "100", "AcDbLine",   " 10", "20",       " 20", "5",          " 30", "0.0",
                    " 11", "30",         " 21", "6",        " 31", "0.0",        "  0", "ENDSEC",
                    "  0", "EOF"},
                   CRLF));
}

// Entities on a layer named LINE: the "LINE" value inside each entity starts no other, so each of
// the three segments is written exactly once, in the greedy order.
TEST_F(OptimiserFile, ALayerNamedLineStartsNoEntity) {
    const std::string input = text({"  0", "SECTION", "  2", "ENTITIES", "  0"}) +
                              full_entity("30", "LINE", "20", "0", "30", "0") +
                              full_entity("31", "LINE", "0", "0", "10", "0") +
                              full_entity("32", "LINE", "40", "0", "30", "0") +
                              text({"ENDSEC", "  0", "EOF"});
    optimise_dxf_file(write_input(input), output());
    auto expected = [](const std::string& handle, const std::string& x1, const std::string& x2) {
        return text({"LINE", "  5", handle,     "330", "1F", "100", "AcDbEntity", "  8",
                     "LINE", "100", "AcDbLine", " 10", x1,   " 20", "0",          " 30",
                     "0.0",  " 11", x2,         " 21", "0",  " 31", "0.0",        "  0"},
                    CRLF);
    };
    EXPECT_EQ(dir_.read("part+.dxf"), text({"  0", "SECTION", "  2", "ENTITIES", "  0"}, CRLF) +
                                          expected("30", "0", "10") + expected("31", "20", "30") +
                                          expected("32", "30", "40") +
                                          text({"ENDSEC", "  0", "EOF"}, CRLF));
}

// "LINE" lines that no "  0" follows lie inside the first one's entity: one entity, read once,
// whose coordinates are those its walk met last.
TEST_F(OptimiserFile, LineLinesInsideAnUnendedEntityStartNone) {
    std::string input = text({"LINE", "  8", "0", " 10", "1", " 20", "2", " 11", "3", " 21", "4"});
    for (int i = 0; i < 3; ++i) {
        input += text({"LINE", "  8", "LINE"});
    }
    optimise_dxf_file(write_input(input), output());
    std::string expected =
        text({"LINE", "  8", "0", " 10", "1", " 20", "2", " 11", "3", " 21", "4"}, CRLF);
    for (int i = 0; i < 3; ++i) {
        expected += text({"LINE", "  8", "LINE"}, CRLF);
    }
    EXPECT_EQ(dir_.read("part+.dxf"), expected);
}

// A coordinate that does not read stops the optimiser before it writes anything; one with no
// value text says which code lacks it.
TEST_F(OptimiserFile, ACoordinateThatDoesNotReadWritesNothingAndSaysWhy) {
    struct Case {
        const char* what;
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {"long code spellings give no start X",
         line_entity("1", "1", "2", "2") +
             text({"LINE", "  8", "0", "  10", "1", "  20", "1", "  11", "2", "  21", "2", "  0"}),
         "«» — недопустимое число: пустое значение кода 10"},
        {"the line after the name is not a code",
         text({"LINE", " 10", "1", " 20", "1", " 11", "2", " 21", "2", "  0"}),
         "«» — недопустимое число: пустое значение кода 10"},
        {"a code on the last line has the empty text",
         text({"LINE", "  8", " 10", "1", " 20", "1", " 11", "2", " 21", "2", " 21"}),
         "«» — недопустимое число: пустое значение кода 21"},
        {"an empty value line",
         text({"LINE", "  8", " 10", "1", " 20", "", " 11", "2", " 21", "2", "  0"}),
         "«» — недопустимое число: пустое значение кода 20"},
        {"a value that is no number", line_entity("1", "1", "x", "2"), "«x» — недопустимое число"},
    };
    for (const Case& c : cases) {
        const fs::path input = write_input(c.input);
        try {
            optimise_dxf_file(input, output());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
        EXPECT_TRUE(nothing_written()) << c.what;
    }
}

// A line no job file holds refuses the file as the job readers refuse it, before the output is
// written; a line of exactly the limit, its CR LF not counted, is still read.
TEST_F(OptimiserFile, ALineTooLongToReadIsRefusedBeforeAnythingIsWritten) {
    const std::string longest(LineReader::kMaxLineBytes, '7');
    const fs::path input = write_input(line_entity("1", "1", "2", "2") + longest + "8\r\n");
    try {
        optimise_dxf_file(input, output());
        ADD_FAILURE() << "the long line was taken";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Строка 13 файла «" + input.string() +
                      "» длиннее 8 МБ: это не файл задания, чтение прервано");
    }
    EXPECT_TRUE(nothing_written());

    write_input(line_entity("1", "1", "2", "2") + longest + "\r\n");
    optimise_dxf_file(input, output());
    EXPECT_TRUE(fs::exists(output()));
}

// What the system says of a path that goes on through a file: Windows finds no such path.
#ifdef _WIN32
constexpr const char* kPathThroughAFile = "No such file or directory";
#else
constexpr const char* kPathThroughAFile = "Not a directory";
#endif

// The message names the file and gives the system's reason, as the jobs' messages do.
TEST_F(OptimiserFile, AnInputThatCannotBeOpenedIsAFileErrorWithItsReason) {
    struct Case {
        fs::path input;
        std::string message;
    };
    const Case cases[] = {
        {dir_.path() / "absent.dxf", "Не удаётся открыть файл «" +
                                         (dir_.path() / "absent.dxf").string() +
                                         "»: No such file or directory"},
        {dir_.path(), "Не удаётся открыть файл «" + dir_.path().string() + "»: Is a directory"},
        {dir_.path() / "part.dxf" / "x.dxf", "Не удаётся открыть файл «" +
                                                 (dir_.path() / "part.dxf" / "x.dxf").string() +
                                                 "»: " + kPathThroughAFile},
    };
    write_input(text({"EOF"}));
    for (const Case& c : cases) {
        try {
            optimise_dxf_file(c.input, output());
            ADD_FAILURE() << c.input << " was read";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_TRUE(nothing_written());
}

TEST_F(OptimiserFile, ReplacesAnExistingOutputWhole) {
    dir_.write("part+.dxf", std::string(10000, 'x'));
    optimise_dxf_file(write_input(text({"EOF"})), output());
    EXPECT_EQ(dir_.read("part+.dxf"), "EOF\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);
}

TEST_F(OptimiserFile, UnwritableOutputIsAFileError) {
    EXPECT_THROW(optimise_dxf_file(write_input(text({"EOF"})), dir_.path() / "no" / "such+.dxf"),
                 FileError);
    EXPECT_TRUE(nothing_written());
}

// More lines and LINE entities than the old fixed tables held: every entity is read and rewritten,
// and reading the output again gives the ordered segments.
TEST_F(OptimiserFile, LargeDrawingIsRewrittenCompletely) {
    std::string content;
    std::vector<Segment> segments;
    for (int i = 0; i < 6000; ++i) {
        const double x = (i * 37 % 1000) * 0.25, y = (i * 91 % 700) * 0.5;
        segments.push_back({x, y, x + 1.5, y - 0.75});
        content += line_entity(std::to_string(x), std::to_string(y), std::to_string(x + 1.5),
                               std::to_string(y - 0.75));
    }
    optimise_dxf_file(write_input(content), output());
    order_segments(segments);
    std::string expected;
    auto number = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') {
            s.pop_back();
        }
        return s;
    };
    for (const Segment& s : segments) {
        expected += text({"LINE", "  8", "0", " 10", number(s.start_x), " 20", number(s.start_y),
                          " 11", number(s.end_x), " 21", number(s.end_y), "  0"},
                         CRLF);
    }
    EXPECT_EQ(dir_.read("part+.dxf"), expected);
}

// The buffer the file is read into grows when it is full, as it is at the end of a file of whole
// pages: the last page is read, and nothing is added after it.
TEST_F(OptimiserFile, AFileOfWholePagesIsReadWhole) {
    const std::size_t page = optimiser_pages::page_size();
    for (const std::size_t size : {page, 2 * page}) {
        std::string content = line_entity("1", "2", "3", "4");
        while (content.size() + 4 <= size) {
            content += "999\n";
        }
        content += std::string(size - content.size() - 1, '7') + "\n";
        ASSERT_EQ(content.size(), size);
        optimise_dxf_file(write_input(content), output());
        std::string expected;
        for (char c : content) {
            expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        EXPECT_EQ(dir_.read("part+.dxf"), expected) << size;
    }
}

// While it writes, the rewrite tells which part of the old text it has passed, so that part can
// go back to the system: it reads nothing there again, so with each passed part blotted out as
// soon as it is told, the new text is the same.
TEST(OptimiserRewriteText, ReadsNothingAgainThatItHasPassed) {
    std::string content;
    for (int i = 0; i < 100000; ++i) {
        const std::string x = std::to_string(i % 400), y = std::to_string(i % 300);
        content += full_entity(std::to_string(i), "LINE", x, y, y, x);
    }
    std::vector<Segment> segments = read_segments(content);
    std::reverse(segments.begin(), segments.end());
    const std::string expected = rewrite_text(content, segments);
    std::string blotted = content;
    std::size_t told = 0;
    const std::string written = rewrite_text(blotted, segments, [&](std::size_t offset) {
        ASSERT_GT(offset, told);
        ASSERT_LE(offset, blotted.size());
        std::fill(blotted.begin() + static_cast<std::ptrdiff_t>(told),
                  blotted.begin() + static_cast<std::ptrdiff_t>(offset), '\0');
        told = offset;
    });
    EXPECT_GT(told, content.size() / 2);
    // Compared whole, not printed: a difference would print megabytes.
    EXPECT_TRUE(written == expected);
}

struct NameCase {
    std::string input;
    std::string expected;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.input;
}

class OptimiserName : public testing::TestWithParam<NameCase> {};

TEST_P(OptimiserName, ReplacesTheLastFourCharacters) {
    EXPECT_EQ(optimised_name(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Optimiser, OptimiserName,
    testing::Values(NameCase{"/home/cnc/part.dxf", "/home/cnc/part+.dxf"},
                    NameCase{"part.DXF", "part+.dxf"}, NameCase{"part+.dxf", "part++.dxf"},
                    NameCase{"drawing.txt", "drawing+.dxf"}, NameCase{"чертёж.dxf", "чертёж+.dxf"},
                    NameCase{"чертёж", "че+.dxf"}, NameCase{"a.dx", "+.dxf"},
                    // Fewer than four characters: appended.
                    NameCase{"abc", "abc+.dxf"}, NameCase{"ёж", "ёж+.dxf"}, NameCase{"", "+.dxf"},
                    // A folder separator in the last four: appended, so the output stays in the
                    // input's folder instead of replacing a file in the one above.
                    NameCase{"/home/cnc/abc", "/home/cnc/abc+.dxf"},
                    NameCase{"/home/cnc/ab", "/home/cnc/ab+.dxf"}, NameCase{"cnc/ж", "cnc/ж+.dxf"},
                    NameCase{"/a", "/a+.dxf"}));

}  // namespace
}  // namespace mirtak
