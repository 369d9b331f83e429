// A text drawing split into its groups as the DXF library splits its lines: the same groups
// written in any manner make the same drawing, wherever the pieces the file is read in end, and a
// line longer than the library can read is refused naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "import/import_error.h"
#include "import/importer.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

using Group = std::pair<int, std::string>;

// Lines, outlines with bulges and text the jobs cannot carry, some 2.5 MB of them: the file is
// read in pieces of 1 MiB, and lines of every length fall on their ends.
std::vector<Group> groups() {
    std::vector<Group> g{{0, "SECTION"}, {2, "HEADER"},  {9, "$INSUNITS"}, {70, "4"},
                         {0, "ENDSEC"},  {0, "SECTION"}, {2, "ENTITIES"}};
    // Each Group copies the text into its own string, so both buffers can be reused on the next
    // turn.
    char x[32];
    char y[32];
    for (int i = 0; i < 24'000; ++i) {
        // The decimals cycle through 0 to 6 for x and 0 to 4 for y, which varies the line lengths.
        // x stays about 40 or more above y, so no LINE below has zero length; one would be
        // reported as left out and upset the expected list, which holds TEXT alone.
        std::snprintf(x, sizeof x, "%.*f", i % 7, i * 0.0137);
        std::snprintf(y, sizeof y, "%.*f", i % 5, i * 0.011 - 40);
        if (i % 3 == 0) {
            g.insert(g.end(), {{0, "LWPOLYLINE"},
                               {5, "1A"},
                               {100, "AcDbEntity"},
                               {8, "0"},
                               {90, "2"},
                               {10, x},
                               {20, y},
                               {42, "0.5"},
                               {10, y},
                               {20, x}});
        } else if (i % 7 == 0) {
            // The text has at most 999 characters, within the 1023 bytes a line may hold. At i =
            // 7000 it is empty, so a blank value line is covered too.
            g.insert(g.end(), {{0, "TEXT"},
                               {8, "0"},
                               {10, x},
                               {20, y},
                               {40, "2"},
                               {1, std::string(static_cast<std::size_t>(i % 1000), 'T')}});
        } else {
            g.insert(g.end(), {{0, "LINE"}, {8, "0"}, {10, x}, {20, y}, {11, y}, {21, "1.25"}});
        }
    }
    g.insert(g.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return g;
}

std::string text(const std::vector<Group>& groups,
                 const std::function<std::string(const Group&)>& written) {
    // Nothing is put between groups, so the function passed in must supply the line ends of both
    // the code and the value.
    std::string s;
    for (const Group& g : groups) {
        s += written(g);
    }
    return s;
}

TEST(DrawingText, EveryMannerOfWritingTheSameGroupsMakesTheSameDrawing) {
    const std::vector<Group> drawing = groups();
    const auto plain = [](const Group& g) {
        return std::to_string(g.first) + "\n" + g.second + "\n";
    };
    const struct {
        const char* name;
        std::function<std::string(const Group&)> written;
    } manners[] = {
        {"CR LF line ends",
         [](const Group& g) { return std::to_string(g.first) + "\r\n" + g.second + "\r\n"; }},
        {"codes right-aligned",
         [](const Group& g) {
             char code[8];
             // Pads codes below 100 with leading blanks, so 0 gets two and 10 gets one, while 100
             // already fills the width.
             std::snprintf(code, sizeof code, "%3d", g.first);
             return std::string(code) + "\n" + g.second + "\n";
         }},
        {"blanks round the codes",
         [](const Group& g) {
             // Only the code line ends in CR LF, so both kinds of line end are mixed within one
             // file.
             return " \t" + std::to_string(g.first) + "\t \r\n" + g.second + "\n";
         }},
        {"signed codes, and text after their digits",
         [](const Group& g) {
             // Even codes get the sign and odd ones the trailing letter: 10 is written +10, and 11
             // is written 11x.
             return (g.first % 2 == 0 ? "+" + std::to_string(g.first)
                                      : std::to_string(g.first) + "x") +
                    "\n" + g.second + "\n";
         }},
        {"a NUL ending each line, junk after it",
         [](const Group& g) {
             // The NUL is built by count because a "\0" literal would be taken as an empty string.
             // If the NUL were merely skipped, code 10 would turn into 109 and LINE into LINEjunk.
             return std::to_string(g.first) + std::string(1, '\0') + "9\n" + g.second +
                    std::string(1, '\0') + "junk\n";
         }},
        {"no line end after the last",
         [&plain](const Group& g) {
             // Only the closing group has the value EOF, so the file loses just its final line
             // feed.
             const std::string s = plain(g);
             return g.second == "EOF" ? s.substr(0, s.size() - 1) : s;
         }},
    };
    TempFolder folder;
    const ImportResult expected = import_files({folder.write("drawing.dxf", text(drawing, plain))},
                                               folder.path() / "plain", {});
    const std::string drawn = folder.read(expected.files[0].written);
    // Of the 24,000 values of i, 3429 are divisible by 7; 1143 of those are also divisible by 3
    // and became outlines, which leaves 2286 TEXT entities.
    ASSERT_EQ(expected.files[0].dropped.kinds(),
              (std::vector<std::pair<std::string, std::size_t>>{{"TEXT", 2286}}));
    for (const auto& m : manners) {
        SCOPED_TRACE(m.name);
        const fs::path out = folder.path() / "manner";
        const ImportResult r =
            import_files({folder.write("drawing.dxf", text(drawing, m.written))}, out, {});
        // Comparing inside EXPECT_TRUE keeps a failure from printing two long drawings.
        EXPECT_TRUE(folder.read(r.files[0].written) == drawn);
        EXPECT_EQ(r.files[0].dropped.kinds(), expected.files[0].dropped.kinds());
    }
}

TEST(DrawingText, ALineLongerThanTheLibraryReadsIsRefusedNamingItWhereverItLies) {
    const std::string head = "0\nSECTION\n2\nENTITIES\n";
    const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
    const std::string tail = "0\nENDSEC\n0\nEOF\n";
    // The limit counts the bytes before the line feed, a carriage return included, so one more
    // byte of either kind makes this line too long.
    const std::string longest(1023, 'L');
    // Groups up to byte `offset` of the file, the first piece it is read in ending near 1 MiB.
    const auto up_to = [&](std::size_t offset) {
        std::string s = head;
        // Keeps 5 bytes for the closing 999 group's code and line feeds, so the filler length
        // below cannot go under zero; offset must be at least 26. The result is exactly offset
        // bytes long. As line has 31 bytes, the filler never exceeds 30 and cannot itself be the
        // line refused.
        while (s.size() + line.size() + 5 <= offset) {
            s += line;
        }
        return s + "999\n" + std::string(offset - s.size() - 5, 'c') + "\n";
    };
    // The code line "1\n" adds two bytes after up_to, so up_to(piece - 2) starts the long line at
    // byte 1,048,576, the first of the second piece. With piece - 600 it starts 598 bytes before
    // that and runs across the boundary.
    const std::size_t piece = std::size_t{1} << 20;
    const struct {
        const char* name;
        std::string before;  // the groups before the long line
        std::string long_line;
        std::string after;
    } refused[] = {
        {"a text value at the start", head + "0\nTEXT\n1\n", longest + "M\n", line + tail},
        {"a code line of blanks", head + line, std::string(1024, ' ') + "0\n", "LINE\n" + tail},
        {"the last line, without a line end", head + line + "999\n", longest + "E", ""},
        {"a CR that makes the line too long", head + "0\nTEXT\n1\n", longest + "\r\n", tail},
        {"across the end of the first piece", up_to(piece - 600) + "1\n", longest + "X\n",
         line + tail},
        {"at the start of the second piece", up_to(piece - 2) + "1\n", longest + "X\n", tail},
        {"just after", up_to(piece + 700) + "1\n", longest + "X\n", tail},
        {"further on", up_to(piece + 1500) + "1\n", longest + "X\n", tail},
    };
    TempFolder folder;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const fs::path out = folder.path() / "out";
        const long number =
            1 + static_cast<long>(std::count(c.before.begin(), c.before.end(), '\n'));
        try {
            import_files({folder.write("long.dxf", c.before + c.long_line + c.after)}, out, {});
            ADD_FAILURE() << "imported";
        } catch (const ImportError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "long.dxf: строка " + std::to_string(number) +
                          " длиннее 1023 байт: в чертеже DXF таких строк нет");
        }
        // The cases share this output folder and file name, so a drawing written by an earlier
        // case would show up here as well.
        EXPECT_FALSE(fs::exists(out / "long.dxf"));
    }
    // The longest line the library reads whole, wherever it lies.
    for (const std::size_t offset : {piece - 600, piece - 2, piece + 700, piece + 1500}) {
        SCOPED_TRACE(offset);
        for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
            // The value shrinks to make room for a CR: 1023 characters before a lone LF, 1022
            // before CR LF. Either way the line holds 1023 bytes ahead of its line feed, the most
            // that is accepted.
            const std::string value = longest.substr(0, 1024 - end.size());
            const ImportResult r = import_files(
                {folder.write("longest.dxf", up_to(offset) + "1\n" + value + end + line + tail)},
                folder.path() / "longest", {});
            // An ImportError would already fail the test, as nothing catches it here; the search
            // adds that lines reached the written drawing.
            EXPECT_NE(folder.read(r.files[0].written).find("LINE"), std::string::npos);
        }
    }
}

// Old files are padded after their group 0 EOF, and nothing there is read: not even a line no
// drawing could hold.
TEST(DrawingText, WhatFollowsTheEndIsNotRead) {
    const std::string drawing =
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
    TempFolder folder;
    const std::string drawn =
        folder.read(import_files({folder.write("plain.dxf", drawing)}, folder.path() / "plain", {})
                        .files[0]
                        .written);
    // The drawing ends in a line feed, so the padding starts on a line of its own and leaves EOF
    // intact. The last padding would be refused if it were read, since it holds a line of 3000
    // bytes.
    for (const std::string& padding : {std::string(200, '\x1a'), std::string(5000, '\0'),
                                       "0\nLINE\n" + std::string(3000, 'x')}) {
        const ImportResult r = import_files({folder.write("padded.dxf", drawing + padding)},
                                            folder.path() / "out", {});
        EXPECT_EQ(folder.read(r.files[0].written), drawn);
    }
}

}  // namespace
}  // namespace mirtak
