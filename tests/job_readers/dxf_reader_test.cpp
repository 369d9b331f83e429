/*
 * Feeds short drawing texts to the reader and checks which entities reach the callback and with
 * what values. The reader works line by line: an entity name opens an entity, wanted codes take
 * the next line as their value, and an exact end line or the end of the file hands the entity on.
 * Values live in slots that outlast an entity, so several tests look for numbers left by an
 * earlier one. The options passed in decide which kinds, codes and spellings count.
 */
#include "job_readers/dxf_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

// Ends every line with a line feed, the last one too, so texts with other line ends are spelled
// out by hand in their test.
std::string dxf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Copies each entity as it is handed over, so later ones cannot change those already collected.
// The status check is not fatal, and the entities are returned either way.
std::vector<DxfEntity> read_all(const std::string& text, const DxfReadOptions& options) {
    std::istringstream in(text);
    std::vector<DxfEntity> entities;
    EXPECT_EQ(read_dxf(in, options, [&](const DxfEntity& e) { entities.push_back(e); }),
              ReadStatus::completed);
    return entities;
}

struct Line {
    double x1, y1, x2, y2;
};

// Compares exactly, which works because the numbers used in these tests have exact binary values.
void expect_line(const DxfEntity& e, Line expected) {
    EXPECT_EQ(e.kind, DxfEntityKind::line);
    EXPECT_EQ(e.x1, expected.x1);
    EXPECT_EQ(e.y1, expected.y1);
    EXPECT_EQ(e.x2, expected.x2);
    EXPECT_EQ(e.y2, expected.y2);
}

// The X codes have one leading blank and the Y codes two, and one value has a decimal comma.
const std::string kMixedLine =
    dxf({"LINE", "  5", " 10", "1.5", "  20", "2,5", " 11", "3", "  21", "4", "  0"});

TEST(DxfReader, MixedSpellingsReadWhereTheLongFormIsAccepted) {
    // The drilling options are left out because they take the one-blank spelling alone, as the
    // next test shows.
    for (const auto& options : {dxf_preview_options(), dxf_plotting_options(),
                                dxf_extents_options(), dxf_relief_options()}) {
        DxfReadOptions without_z = options;
        // kMixedLine gives no Z, so the two Z codes are struck from the wanted set. A wanted value
        // that was never read can end in a ConversionError, as with the long-spelled first point
        // in the next test.
        without_z.codes[0] &=
            static_cast<DxfCodeSet>(~(dxf_code_bit(DxfCode::z1) | dxf_code_bit(DxfCode::z2)));
        const auto entities = read_all(kMixedLine, without_z);
        ASSERT_EQ(entities.size(), 1U);
        expect_line(entities[0], {1.5, 2.5, 3, 4});
    }
}

TEST(DxfReader, ShortOnlyConsumerMissesTheLongSpelling) {
    const std::string points = dxf({"POINT", "  5", " 10", "1", " 20", "2", "  0",  //
                                    "POINT", "  5", "  10", "3", "  20", "4", "  0"});
    std::istringstream in(points);
    std::vector<DxfEntity> entities;
    // The second point keeps the first one's slots: its long codes are passed over.
    read_dxf(in, dxf_drilling_options(), [&](const DxfEntity& e) { entities.push_back(e); });
    ASSERT_EQ(entities.size(), 2U);
    // The text says (3, 4) for this point, but (1, 2) is reported.
    EXPECT_EQ(entities[1].x1, 1);
    EXPECT_EQ(entities[1].y1, 2);
    // A first point in the long spelling has no values at all.
    std::istringstream long_only(dxf({"POINT", "  5", "  10", "3", "  20", "4", "  0"}));
    EXPECT_THROW(read_dxf(long_only, dxf_drilling_options(), [](const DxfEntity&) {}),
                 ConversionError);
}

TEST(DxfReader, EntityStartAndEndLines) {
    // In the first case "0" does not close the line, so the second line's 7, 8, 9, 9 overwrite 1,
    // 1, 2, 2 and one entity comes out at the end of the file. In the case of the exact end, "  0
    // " with a trailing blank is passed over, 3 then replaces the first x, and the next LINE,
    // having no values, repeats the whole result. A code that is the file's last line has no value
    // and changes nothing. An unwanted code does not consume its value, so a value that looks like
    // a wanted code is taken as one.
    const struct {
        const char* name;
        std::string text;
        std::vector<Line> expected;
    } cases[] = {
        {"bare zero never ends: the first entity runs to the end",
         dxf({"LINE", "  5", " 10", "1", " 20", "1", " 11", "2", " 21", "2", "0",  //
              "LINE", "  5", " 10", "7", " 20", "8", " 11", "9", " 21", "9", " 0"}),
         {{7, 8, 9, 9}}},
        {"a layer named LINE starts an entity wherever it stands",
         dxf({"  2", "LINE", " 70", " 10", "5", " 20", "6", " 11", "7", " 21", "8", "  0"}),
         {{5, 6, 7, 8}}},
        {"other spellings of the name start nothing",
         dxf({"LINE ", " 10", "1", "line", "LWPOLYLINE", "AcDbLine", " LINE", " 20", "1"}),
         {}},
        {"the entity end is exactly two blanks and a zero",
         dxf({"LINE", "  5", " 10", "1", " 20", "1", " 11", "2", " 21", "2", "  0 ", " 10", "3",
              "  0", "LINE", "  5", "  0"}),
         {{3, 1, 2, 2}, {3, 1, 2, 2}}},
        {"the end of the file ends an entity with what it has",
         dxf({"LINE", "  5", " 10", "1", " 20", "2", " 11", "3", " 21", "4", " 10"}),
         {{1, 2, 3, 4}}},
        {"a value line is consumed, never tested as the end",
         dxf({"LINE", "  5", " 10", "  0", " 20", "2", " 11", "3", " 21", "4", "  0"}),
         {{0, 2, 3, 4}}},
        {"an unwanted code's value is tested like any line",
         dxf({"LINE", "  5", "  8", " 10", "5", " 20", "6", " 11", "7", " 21", "8", "  0"}),
         {{5, 6, 7, 8}}},
    };
    for (const auto& c : cases) {
        const auto entities = read_all(c.text, dxf_plotting_options());
        // Fatal, because the loop below indexes the expected lines by the entities read.
        ASSERT_EQ(entities.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < entities.size(); ++i) {
            SCOPED_TRACE(c.name);
            expect_line(entities[i], c.expected[i]);
        }
    }
}

// The second LINE has no "  5" after its name, so its " 10" falls in the skipped place and the 9
// is passed over. The first x therefore stays 1 from the line before, while 8, 7 and 6 are read.
TEST(DxfReader, TheLineAfterTheNameIsNeverACode) {
    const std::string text =
        dxf({"LINE", "  5", " 10", "1",   " 20", "2",   " 11", "3",   " 21", "4",  "  0",
             "LINE", " 10", "9",   " 20", "8",   " 11", "7",   " 21", "6",   "  0"});
    const auto entities = read_all(text, dxf_plotting_options());
    ASSERT_EQ(entities.size(), 2U);
    expect_line(entities[1], {1, 8, 7, 6});
}

// The first circle gives just a radius and takes its centre (1, 2) from the line's start. The last
// gives just an x and takes radius 2 from the arc, not 0.5 from the earlier circle.
TEST(DxfReader, SlotsAreSharedAndKeptAcrossEntities) {
    const std::string text =
        dxf({"LINE",   "  5", " 10", "1",   " 20", "2",  " 11", "3",  " 21", "4", "  0",  //
             "CIRCLE", "  5", " 40", "0.5", "  0",                                        //
             "ARC",    "  5", " 40", "2",   " 50", "30", " 51", "60", "  0",              //
             "CIRCLE", "  5", " 10", "-1",  "  0"});
    const auto plotted = read_all(text, dxf_plotting_options());
    ASSERT_EQ(plotted.size(), 4U);
    EXPECT_EQ(plotted[1].kind, DxfEntityKind::circle);
    EXPECT_EQ(plotted[1].x1, 1);
    EXPECT_EQ(plotted[1].y1, 2);
    EXPECT_EQ(plotted[1].radius, 0.5);
    EXPECT_EQ(plotted[2].start_angle, 30);
    EXPECT_EQ(plotted[2].end_angle, 60);
    EXPECT_EQ(plotted[3].x1, -1);
    EXPECT_EQ(plotted[3].radius, 2);

    // The preview gives every circle, and every arc without angles, the angles 0.
    const auto previewed =
        read_all(text + dxf({"ARC", "  5", " 40", "1", "  0"}), dxf_preview_options());
    ASSERT_EQ(previewed.size(), 5U);
    EXPECT_EQ(previewed[2].start_angle, 30);
    // Without the reset this circle would carry the 30 and 60 of the arc before it.
    EXPECT_EQ(previewed[3].start_angle, 0);
    EXPECT_EQ(previewed[3].end_angle, 0);
    EXPECT_EQ(previewed[4].kind, DxfEntityKind::arc);
    EXPECT_EQ(previewed[4].end_angle, 0);
}

// From a point, a line and a circle, relief reports the line with its heights, drilling the point,
// and plotting the line and the circle. The line's second height has the two-blank spelling, which
// relief accepts.
TEST(DxfReader, EachConsumerHandlesItsOwnKinds) {
    const std::string text =
        dxf({"POINT",  "  5", " 10", "1", " 20", "2", "  0",                                //
             "LINE",   "  5", " 10", "1", " 20", "2", " 30", "-1", " 11", "3", " 21", "4",  //
             "  31",   "-2",  "  0",                                                        //
             "CIRCLE", "  5", " 40", "1", "  0"});
    const auto relief = read_all(text, dxf_relief_options());
    ASSERT_EQ(relief.size(), 1U);
    EXPECT_EQ(relief[0].z1, -1);
    EXPECT_EQ(relief[0].z2, -2);
    EXPECT_EQ(read_all(text, dxf_drilling_options()).size(), 1U);
    EXPECT_EQ(read_all(text, dxf_plotting_options()).size(), 2U);
}

TEST(DxfReader, ABadValueStopsAtItsEntity) {
    std::istringstream in(dxf({"POINT", "  5", " 10", "1",     " 20", "2", "  0",  //
                               "POINT", "  5", " 10", "1.2.3", " 20", "2", "  0",  //
                               "POINT", "  5", " 10", "1",     " 20", "2", "  0"}));
    int seen = 0;
    EXPECT_THROW(read_dxf(in, dxf_drilling_options(), [&](const DxfEntity&) { ++seen; }),
                 ConversionError);
    // The first point was handed on before the error, so a caller that acts on entities as they
    // come must expect partial work when this throws.
    EXPECT_EQ(seen, 1);
}

// The condition turns true once the first point is handed on, so the second is not reported. The
// status sets this ending apart from a file read to its end.
TEST(DxfReader, StopIsAskedBeforeEachTopLevelLine) {
    std::istringstream in(dxf({"POINT", "  5", " 10", "1", " 20", "2", "  0",  //
                               "POINT", "  5", " 10", "3", " 20", "4", "  0"}));
    int seen = 0;
    const auto status = read_dxf(
        in, dxf_drilling_options(), [&](const DxfEntity&) { ++seen; }, [&] { return seen == 1; });
    EXPECT_EQ(status, ReadStatus::stopped);
    EXPECT_EQ(seen, 1);
}

TEST(DxfReader, LineEndsAsTheyCome) {
    // Carriage returns alone end no line: the whole file is one line and starts nothing.
    EXPECT_TRUE(read_all("LINE\r  5\r 10\r1\r  0\r", dxf_plotting_options()).empty());
    // No final line feed: the last value is still read, and the end of the file ends the entity.
    const auto entities = read_all("LINE\r\n  5\r\n 10\r\n1\r\n 20\r\n2\r\n 11\r\n3\r\n 21\r\n4",
                                   dxf_plotting_options());
    ASSERT_EQ(entities.size(), 1U);
    expect_line(entities[0], {1, 2, 3, 4});
    // The length is given because a string built from the bare literal would stop at the first
    // null character and hold a plain LINE. With the null kept, the line is no entity name.
    EXPECT_TRUE(read_all(std::string("LINE\0\n\0", 7), dxf_plotting_options()).empty());
}

// A missing file is returned as a status that the caller has to check, whereas dxf_extents throws
// a FileError for a missing path.
TEST(DxfReader, MissingFileIsAStatus) {
    const TempFolder dir;
    const auto nothing = [](const DxfEntity&) {};
    EXPECT_EQ(read_dxf_file(dir.path() / "no-such-file.dxf", dxf_plotting_options(), nothing),
              ReadStatus::missing_file);
    // A folder is there: it is refused as no regular file, not taken for a missing one.
    EXPECT_THROW(read_dxf_file(dir.path(), dxf_plotting_options(), nothing), FileError);
}

}  // namespace
}  // namespace mirtak
