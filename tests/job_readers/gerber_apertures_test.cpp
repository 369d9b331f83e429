#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>

#include "common/platform_error.h"
#include "gerber_test_support.h"
#include "job_readers/gerber_interpreter.h"
#include "support/comma_locale.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

using testing_support::MapGrid;

class GetApp : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::setlocale(LC_NUMERIC, kCommaLocale) == nullptr) {
            GTEST_SKIP() << kCommaLocale << " is not available (scripts/install-deps makes it)";
        }
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }

    void load(const std::string& text) {
        std::istringstream in(text);
        gbr.get_app(in, grid);
    }
    std::string row(int r) const {
        std::string out;
        for (int col = 0; col < 4; ++col) {
            out += (col ? "|" : "") + grid.cell(col, r);
        }
        return out;
    }

    GerberInterpreter gbr;
    MapGrid grid;
};

TEST_F(GetApp, TheFourDefinitionForms) {
    load(
        "G04 apertures*\n%FSLAX24Y24*%\n%ADD10C,0.60*%\n%ADD11R,1.50X0.80*%\n"
        "%ADD12C,0.0600*%\n%ADD13O,0.60X1.20*%\n");
    const auto& t = gbr.aperture_table;
    EXPECT_EQ(t[10].shape(), 1.0);
    EXPECT_EQ(t[10].diameter(), 0.6);
    EXPECT_EQ(t[11].shape(), 2.0);
    EXPECT_EQ(t[11][2], 1.5);
    EXPECT_EQ(t[11][3], 0.8);
    EXPECT_EQ(t[12].diameter(), 6.0);
    EXPECT_EQ(t[13].shape(), 0.0);
    EXPECT_EQ(t[13][2], 0.6);
    EXPECT_EQ(t[13][3], 1.2);
    EXPECT_EQ(row(0), "|||");
    EXPECT_EQ(row(1), "C|0,6||");
    EXPECT_EQ(row(2), "R|1,5|0,8|");
    EXPECT_EQ(row(3), "C|6||");
    EXPECT_EQ(row(4), "-END-|0,6|1,2|");  // an obround leaves the previous row's mark
    EXPECT_EQ(row(5), "-END-|||");
}

TEST_F(GetApp, EntriesFromAnEarlierFileAreKept) {
    load("%ADD10C,0.10*%\n%ADD11C,0.11*%\n%ADD12C,0.12*%\n%ADD15R,0.15X0.15*%\n");
    load("%ADD10C,0.20*%\n%ADD11R,0.21X0.21*%\n");
    EXPECT_EQ(gbr.aperture_table[10].diameter(), 0.2);
    EXPECT_EQ(gbr.aperture_table[11].shape(), 2.0);
    EXPECT_EQ(gbr.aperture_table[12].diameter(), 0.12);
    EXPECT_EQ(gbr.aperture_table[15].shape(), 2.0);
    // The grid shows only the new file.
    EXPECT_EQ(row(3), "-END-|||");
    EXPECT_EQ(row(4), "|||");
}

TEST_F(GetApp, OddDefinitions) {
    const struct {
        const char* name;
        const char* line;
        const char* row1;
        const char* row2;
        bool stored;
    } cases[] = {
        {"cut short: the last parameter is kept", "%ADD20C,0.75", "C|0,75||", "-END-|||", true},
        {"one decimal gives a tenth", "%ADD21C,1.5*%", "C|0,15||", "-END-|||", true},
        {"no parameters at all", "%ADD22C,", "C|||", "-END-|||", true},
        {"sign and exponent digits count", "%ADD23R,-1.5E2X0.1*%", "R|1,52|0,01|", "-END-|||",
         true},
        {"a field with no number is 0", "%ADD24R,X0.20*%", "R|0|0,2|", "-END-|||", true},
        {"D-code 00 is shown, not stored", "%ADD00C,0.50*%", "C|0,5||", "-END-|||", false},
        {"letters are no D-code", "%ADDxxC,0.50*%", "C|0,5||", "-END-|||", false},
        {"too short to name a shape: passed over", "%ADD10", "|||", "|||", false},
        {"too short, after the code", "%ADD1", "|||", "|||", false},
    };
    for (const auto& c : cases) {
        const ApertureTable before = gbr.aperture_table;
        load(std::string(c.line) + "\n");
        EXPECT_EQ(row(1), c.row1) << c.name;
        EXPECT_EQ(row(2), c.row2) << c.name;
        if (!c.stored) {
            for (int d = ApertureTable::kFirst; d <= ApertureTable::kLast; ++d) {
                EXPECT_EQ(gbr.aperture_table[d].values, before[d].values) << c.name;
            }
        }
    }
    EXPECT_EQ(gbr.aperture_table[20].diameter(), 0.75);
    EXPECT_EQ(gbr.aperture_table[23][2], 1.52);
}

TEST_F(GetApp, AtMostNineParameters) {
    load("%ADD30R,1X2X3X4X5X6X7X8X9X10X11*%\n");
    const auto& e = gbr.aperture_table[30];
    for (int k = 2; k <= 10; ++k) {
        EXPECT_EQ(e[k], (k - 1) / 100.0);
    }
    EXPECT_EQ(grid.cell(9, 1), "0,09");
    EXPECT_EQ(grid.cell(10, 1), "");
}

TEST_F(GetApp, RowsBeyondTheShownOnesAreKept) {
    std::string text;
    for (int i = 0; i < 60; ++i) {
        text += "%ADD10C,0.10*%\n";
    }
    load(text);
    EXPECT_EQ(grid.cell(0, 60), "C");
    EXPECT_EQ(grid.cell(0, 61), "-END-");
}

TEST_F(GetApp, MissingFileClearsTheGridOnly) {
    load("%ADD10C,0.60*%\n");
    const TempFolder dir;
    const auto status = gbr.get_app(dir.path() / "no-such.gbr", grid);
    EXPECT_EQ(status, ReadStatus::missing_file);
    EXPECT_TRUE(grid.cells.empty());
    EXPECT_EQ(gbr.aperture_table[10].diameter(), 0.6);
}

TEST_F(GetApp, ReadsTheNamedFile) {
    const TempFolder dir;
    const auto path = dir.write("apertures.gbr", "%ADD44C,0.44*%\r\n");
    EXPECT_EQ(gbr.get_app(path, grid), ReadStatus::completed);
    EXPECT_EQ(row(1), "C|0,44||");
}

TEST_F(GetApp, AHugeParameterIsAConversionError) {
    EXPECT_THROW(load("%ADD10C," + std::string(400, '9') + "*%\n"), ConversionError);
    try {
        load("%ADD10C," + std::string(100000, '9') + "*%\n");
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "«" + std::string(40, '9') + "…» — недопустимое число");
    }
}

}  // namespace
}  // namespace mirtak
