#include "job_readers/gerber_interpreter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/platform_error.h"
#include "gerber_test_support.h"

namespace mirtak {
namespace {

using testing_support::RecordingSink;
using Events = std::vector<std::string>;

std::vector<std::pair<std::string, double>> split(std::string_view line) {
    std::vector<std::pair<std::string, double>> out;
    split_gerber_line(line, [&](std::string_view prefix, double value) {
        out.emplace_back(std::string(prefix), value);
    });
    return out;
}

class Gerber : public ::testing::Test {
  protected:
    void SetUp() override {
        gbr.sink = &sink;
        gbr.gbr_mode = GbrMode::gerber_run;
    }
    Events run(std::initializer_list<const char*> lines) {
        sink.events.clear();
        for (const char* line : lines) {
            gbr.out_str(line);
        }
        return sink.events;
    }

    GerberInterpreter gbr;
    RecordingSink sink;
};

TEST(ReadNumber, ValueAndNextPosition) {
    const struct {
        const char* line;
        std::size_t p;
        double value;
        std::size_t n;
    } cases[] = {
        {"X1234Y5678D01*", 2, 1234, 5},
        {"X12.5Y", 2, 12.5, 5},
        {"X1234", 2, 1234, 5},  // the rest is one number: n is the whole line's length
        {"Y20", 2, 20, 3},
        {"X1.5E2*", 2, 150, 6},
        {"X1E*", 2, 1, 2},  // an exponent letter without digits is not part of the number
        {"X.*", 2, 0, 1},
        {"X", 5, 0, 1},
    };
    for (const auto& c : cases) {
        const auto number = GerberInterpreter::read_number(c.line, c.p);
        EXPECT_EQ(number.value, c.value) << c.line;
        EXPECT_EQ(number.n, c.n) << c.line;
    }
}

TEST(OutStr, SplitsLinesIntoCommands) {
    using Commands = std::vector<std::pair<std::string, double>>;
    const struct {
        const char* line;
        Commands expected;
    } cases[] = {
        {"X1234Y5678D01*", {{"X", 1234}, {"Y", 5678}, {"D", 1}}},
        {"G54D10*", {{"G", 54}, {"D", 10}}},
        {"X-150Y20", {{"X-", 150}, {"Y", 20}}},
        {"5,1,8", {{"", 5}, {",", 1}, {",", 8}}},
        {"G04 comment 2*", {{"G", 4}, {" comment ", 2}}},
        {"M02*", {{"M", 2}}},
        {"%FSLAX24Y24*%", {{"%FSLAX", 24}, {"Y", 24}, {"*%", 0}}},
        {"*", {{"*", 0}}},
        {"X", {{"X", 0}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.line), c.expected) << c.line;
    }
}

TEST_F(Gerber, OutStrExecutesTheSplitCommands) {
    EXPECT_EQ(run({"G54D10*", "X1234Y5678D01*"}), (Events{"select 0->10", "stroke 12.34 56.78"}));
    EXPECT_EQ(gbr.gbr_aperture, 10);
    EXPECT_EQ(gbr.gbr_g, 54);
    EXPECT_FALSE(gbr.gbr_select_pending);
}

TEST_F(Gerber, DrawingFollowsTheLastGCommand) {
    EXPECT_EQ(run({"D11*"}), Events{});  // no G54: selects nothing
    EXPECT_EQ(gbr.gbr_aperture, 0);
    EXPECT_EQ(
        run({"G54D10*", "G01*", "X1000Y1000D01*", "X2000Y1000D02*", "G54D10*", "X3000Y1000D01*"}),
        (Events{"select 0->10", "move 20 10", "select 10->10", "stroke 30 10"}));
    EXPECT_EQ(run({"G03X1000Y500I200D01*"}), (Events{"circle 10 5 2"}));
    EXPECT_EQ(run({"G04 comment 2*", "X100D01*"}), Events{});
    EXPECT_EQ(gbr.gbr_g, 4);
    EXPECT_EQ(run({"G02X100D01*", "D07*", "D00*"}), Events{});
}

TEST_F(Gerber, CoordinatesLoseTheirSignAndKeepTheirPoint) {
    run({"X-150*"});
    EXPECT_EQ(gbr.gbr_x, 1.5);
    run({"X12.5*"});
    EXPECT_EQ(gbr.gbr_x, 0.125);
    run({"123X5*"});  // the number before the first letter does nothing
    EXPECT_EQ(gbr.gbr_x, 0.05);
    gbr.gbr_mode = GbrMode::gerber_preview;
    gbr.gbr_scale = 3;
    run({"X1000Y200I50*"});
    EXPECT_EQ(gbr.gbr_x, 30);
    EXPECT_EQ(gbr.gbr_y, 6);
    EXPECT_EQ(gbr.gbr_i, 1.5);
}

TEST_F(Gerber, OnlyCircularAperturesFlash) {
    gbr.aperture_table[10][1] = ApertureEntry::kCircle;
    gbr.aperture_table[10][2] = 1.6;
    gbr.aperture_table[11][1] = ApertureEntry::kRectangle;
    EXPECT_EQ(run({"X100Y200D03*"}), Events{});  // no aperture yet
    EXPECT_EQ(run({"G54D10*", "X100Y200D03*", "G54D11*", "D03*", "G54D0*", "D03*", "G54D150*",
                   "D03*", "G54D-3*", "D03*"}),
              (Events{"select 0->10", "flash 1 2 1.6", "select 10->11", "select 11->0",
                      "select 0->150", "select 150->3"}));
}

TEST_F(Gerber, NothingActsWithoutAModeOrASink) {
    gbr.gbr_mode = GbrMode::none;
    EXPECT_EQ(run({"G54D10*", "X100Y100D01*", "D02*"}), Events{});
    EXPECT_EQ(gbr.gbr_x, 0);
    gbr.gbr_mode = GbrMode::gerber_run;
    gbr.sink = nullptr;
    gbr.out_str("G54D12*");
    gbr.out_str("X100Y100D01*");
    EXPECT_EQ(gbr.gbr_aperture, 12);
}

TEST_F(Gerber, ANumberNoIntegerHoldsIsAConversionError) {
    EXPECT_THROW(gbr.out_str("D99999999999*"), ConversionError);
    EXPECT_THROW(gbr.out_str("X1E999*"), ConversionError);
}

TEST_F(Gerber, DrillModeMakesAHoleAtEachY) {
    bool thousandths = false;
    gbr.drill_thousandths = [&] { return thousandths; };
    gbr.gbr_mode = GbrMode::drill_run;
    EXPECT_EQ(run({"X012345Y067890"}), (Events{"hole 123.45 678.9"}));
    thousandths = true;
    EXPECT_EQ(run({"X012345Y067890"}), (Events{"hole 12.345 67.89"}));
    EXPECT_EQ(run({"X012345"}), Events{});
    EXPECT_EQ(run({"Y067890X020000"}), (Events{"hole 12.345 67.89"}));
    EXPECT_EQ(gbr.gbr_x, 20);
    EXPECT_EQ(run({"T01", "G54D10*", "M30", "%"}), Events{});
    gbr.gbr_mode = GbrMode::drill_preview;
    gbr.gbr_scale = 2;
    thousandths = false;
    EXPECT_EQ(run({"X1000Y500"}), (Events{"hole 25 15"}));
}

TEST_F(Gerber, TheDrillUnitIsAskedAtEveryCommand) {
    int asked = 0;
    gbr.drill_thousandths = [&] { return ++asked % 2 == 1; };  // X in thousandths, Y not
    gbr.gbr_mode = GbrMode::drill_run;
    EXPECT_EQ(run({"X012345Y067890"}), (Events{"hole 12.345 678.9"}));
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace mirtak
