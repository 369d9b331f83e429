#include "app/optimiser_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/platform_error.h"
#include "core/headless_host.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

const std::string DRAWING =
    "LINE\n  8\n0\n 10\n10\n 20\n0\n 11\n20\n 21\n0\n  0\n"
    "LINE\n  8\n0\n 10\n0\n 20\n0\n 11\n5\n 21\n0\n  0\nEOF\n";

class OptimiserHandler : public testing::Test {
  protected:
    // Runs the handler on `name`; true when the preview ran, and only once, after the output
    // was there under the name now in name_files.
    bool click(const std::string& name) {
        m_.form.name_files.set_text((dir_.path() / name).string());
        int previews = 0;
        B_optimClick(m_, [&] {
            ++previews;
            EXPECT_TRUE(fs::exists(m_.form.name_files.text()));
        });
        return previews == 1;
    }

    TempFolder dir_;
    Forms forms_;
    HeadlessHost host_;
    Machine m_{forms_, host_, dir_.path(), {}};
};

TEST_F(OptimiserHandler, WritesTheOutputThenNamesAndPreviewsIt) {
    dir_.write("part.DXF", DRAWING);
    EXPECT_TRUE(click("part.DXF"));
    EXPECT_EQ(m_.form.name_files.text(), (dir_.path() / "part+.dxf").string());
    const std::string out = dir_.read("part+.dxf");
    EXPECT_TRUE(out.starts_with("LINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 11\r\n5\r\n")) << out;
    // A second run works on the optimised file.
    EXPECT_TRUE(click("part+.dxf"));
    EXPECT_EQ(m_.form.name_files.text(), (dir_.path() / "part++.dxf").string());
}

// A name_files of fewer than four characters (a file in the working folder) keeps its name and gets
// the suffix appended.
TEST_F(OptimiserHandler, ShortNameGetsTheSuffixAppended) {
    dir_.write("ab", DRAWING);
    const fs::path previous = fs::current_path();
    fs::current_path(dir_.path());
    m_.form.name_files.set_text("ab");
    int previews = 0;
    B_optimClick(m_, [&] { ++previews; });
    fs::current_path(previous);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(m_.form.name_files.text(), "ab+.dxf");
    EXPECT_TRUE(fs::exists(dir_.path() / "ab+.dxf"));
}

// Nothing written: the operator's file name stays in name_files and no preview is drawn.
TEST_F(OptimiserHandler, ErrorsKeepTheOperatorsName) {
    dir_.write("bad.dxf", "LINE\n  8\n 10\nabc\n  0\n");
    const std::string missing = (dir_.path() / "missing.dxf").string();
    const std::string bad = (dir_.path() / "bad.dxf").string();
    EXPECT_THROW(click("missing.dxf"), FileError);
    EXPECT_EQ(m_.form.name_files.text(), missing);
    EXPECT_THROW(click("bad.dxf"), ConversionError);
    EXPECT_EQ(m_.form.name_files.text(), bad);
    EXPECT_FALSE(fs::exists(dir_.path() / "missing+.dxf"));
    EXPECT_FALSE(fs::exists(dir_.path() / "bad+.dxf"));
}

// "доводка 2-opt" decides whether the greedy order is shortened further: in this drawing the greedy
// leaves its last segment the long way round (its travel 9.07 mm, the 2-opt's 6.41 mm).
TEST_F(OptimiserHandler, TwoOptBoxShortensTheGreedyOrder) {
    const std::string drawing =
        "LINE\n  8\n0\n 10\n-2\n 20\n0\n 11\n6\n 21\n6\n  0\n"
        "LINE\n  8\n0\n 10\n5\n 20\n5\n 11\n-2\n 21\n-4\n  0\n"
        "LINE\n  8\n0\n 10\n2\n 20\n0\n 11\n1\n 21\n-4\n  0\nEOF\n";
    const struct {
        bool checked;
        const char* last_entity;
    } cases[] = {
        {false,
         "LINE\r\n  8\r\n0\r\n 10\r\n2\r\n 20\r\n0\r\n 11\r\n1\r\n 21\r\n-4\r\n  0\r\nEOF\r\n"},
        {true,
         "LINE\r\n  8\r\n0\r\n 10\r\n1\r\n 20\r\n-4\r\n 11\r\n2\r\n 21\r\n0\r\n  0\r\nEOF\r\n"},
    };
    for (const auto& c : cases) {
        dir_.write("part.dxf", drawing);
        m_.form.CB_two_opt.set_checked(c.checked);
        EXPECT_TRUE(click("part.dxf"));
        EXPECT_TRUE(dir_.read("part+.dxf").ends_with(c.last_entity)) << c.checked;
    }
}

}  // namespace
}  // namespace mirtak
