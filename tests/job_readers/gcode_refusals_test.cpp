#include <gtest/gtest.h>

#include <string>

#include "gcode_test_support.h"

namespace mirtak {
namespace {

using testing_support::refusal;

struct RefusalCase {
    const char* program;
    const char* refused;  // the line and the word the error names
};

void expect_refusals(std::initializer_list<RefusalCase> cases) {
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(refusal(c.program), c.refused) << c.program;
    }
}

TEST(GcodeRefusals, WhatTheSystemDoesNotTakeIsRefusedWithItsLineAndWord) {
    expect_refusals({
        {"G0 X1\nG41 X2", "2 G41"},
        {"G42 D1", "1 G42"},
        {"G43 H1", "1 G43"},
        {"G0 X1 H1", "1 H1"},
        {"G55", "1 G55"},
        {"G59.1", "1 G59.1"},
        {"G53 G0 X0", "1 G53"},
        {"G38.2 Z-10 F100", "1 G38.2"},
        {"G93", "1 G93"},
        {"G95", "1 G95"},
        {"G73 X1 Z-1 R1 Q1 F100", "1 G73"},
        {"G10 L2 P1 X0", "1 G10"},
        {"G1.5", "1 G1.5"},
        {"G90.2", "1 G90.2"},
        {"G-1", "1 G-1"},
        {"M62 P1", "1 M62"},
        {"M3.5", "1 M3.5"},
        {"M60", "1 M60"},
        {"#1=5", "1 #"},
        {"G0 X#1", "1 X"},
        {"G0 X[1+2]", "1 X"},
        {"G0 [1]", "1 ["},
        {"O100 sub", "1 O100"},
        {"o100", "1 o100"},
        {"$H", "1 $H"},
        {"$J=G91 X1 F100", "1 $J=G91 X1 F100"},
        {"/G0 X1", "1 /"},
        {"G0 A10", "1 A10"},
        {"G1 X1 U2 F100", "1 U2"},
        {"G0 X1E3", "1 E3"},
        {"N10 G0 X1*57", "1 *"},
        {"10 G0 X1", "1 1"},
        {"G0 X1 ! Y2", "1 !"},
        {"G0 X1 ы", "1 ы"},
    });
}

TEST(GcodeRefusals, WordsThatContradictOrServeNothingAreRefused) {
    expect_refusals({
        {"G0 X1 X2", "1 X2"},
        {"G1 F100 F200", "1 F200"},
        {"N10 N20", "1 N20"},
        {"G0 G1 X1", "1 G1"},
        {"G1 G1 X1 F1", "1 G1"},
        {"G90 G91", "1 G91"},
        {"G20 G21", "1 G21"},
        {"G17 G18", "1 G18"},
        {"G98 G99", "1 G99"},
        {"G4 P1 G28", "1 G28"},
        {"M3 M5", "1 M5"},
        {"M0 M2", "1 M2"},
        {"M7 M9", "1 M9"},
        {"G92 X0 G0", "1 G0"},
        {"G28 X0 G1 F1", "1 G1"},
        {"X1", "1 X1"},
        {"G80 X1", "1 X1"},
        {"G1 X1 F100 R5", "1 R5"},
        {"G0 X1 I5", "1 I5"},
        {"G0 X10\nG2 I-10 F100", "2 I-10"},  // a circle needs its end named
        {"G0 P1", "1 P1"},
        {"G0 X1 Q1", "1 Q1"},
        {"G4 X1 P1", "1 X1"},  // no motion mode for the X
    });
}

TEST(GcodeRefusals, ValuesThatMeanNothingAreRefused) {
    expect_refusals({
        {"G1 X1", "1 G1"},  // a feed move before any F
        {"G0 X1\nY1\nG1 Y2", "3 G1"},
        {"X1 G1", "1 G1"},
        {"G2 X1 Y1 I1", "1 G2"},
        {"F0", "1 F0"},
        {"F-5", "1 F-5"},
        {"S-1", "1 S-1"},
        {"T1.5", "1 T1.5"},
        {"T-1", "1 T-1"},
        {"M6", "1 M6"},  // no tool selected
        {"G4", "1 G4"},
        {"G4 P-1", "1 P-1"},
        {"G92", "1 G92"},
        {"G0 X", "1 X"},
        {"G0 X-", "1 X-"},
        {"G0 X.", "1 X."},
        {"G", "1 G"},
        {"G0 X1.2.3", "1 ."},
        {"G0 X- 1", "1 X-"},
        {"G0 X99999999999", "1 X99999999999"},
        {"G0 X1000000000.1", "1 X1000000000.1"},
        {"G0 X1000000000", "none"},
        {"G0 X0.0000000000000000000001", "none"},
        {"N G0", "1 N"},
        {"%X1", "1 X1"},
        {"G0 X1\n%\n", "none"},
    });
}

TEST(GcodeRefusals, ArcsThatDoNotCloseAreRefused) {
    expect_refusals({
        {"G2 X1 Y1 F100", "1 G2"},         // no centre
        {"G0 X10\nY0 G2 F100", "2 G2"},    // named by its code, wherever it stands
        {"G2 X10 Y0 R5 I5 F100", "1 I5"},  // both forms
        {"G2 X0 Y0 R5 F100", "1 R5"},      // a full circle by R
        {"G2 X20 Y0 R5 F100", "1 R5"},     // R shorter than half the chord
        {"G2 X1 Y0 R0 F100", "1 R0"},
        {"G2 X1 Y0 I0 J0 F100", "1 I0"},       // centre on the start
        {"G2 X10 Y1 I5 F100", "1 I5"},         // the end off the circle
        {"G2 X10 I5 K1 F100", "1 K1"},         // K is not of the XY plane
        {"G18 G2 X10 Z0 I5 J1 F100", "1 J1"},  // nor J of the ZX plane
        {"G19 G2 Y10 Z0 J5 I1 F100", "1 I1"},
        {"G90.1 G2 X2 Y0 I1 F100", "1 I1"},  // an absolute centre needs both
    });
}

TEST(GcodeRefusals, CommentsMustCloseOnTheirLine) {
    expect_refusals({
        {"G0 X1 (open", "1 ("},
        {"G0 (a (b) c) X1", "1 ("},
        {"G0 X1 (a) (b", "1 ("},
        {"G0 X1 ; (open is fine after a semicolon", "none"},
        {"G0 X1 ) stray", "1 )"},
    });
}

TEST(GcodeRefusals, TheMessageNamesTheLineTheWordAndTheReason) {
    const auto message = [](const char* program) -> std::string {
        try {
            testing_support::run_gcode_events(program);
        } catch (const GcodeError& e) {
            return e.what();
        }
        return "none";
    };
    EXPECT_EQ(message("G0 X1\nG41 X2"),
              "строка 2, «G41»: коррекция на радиус инструмента не поддерживается");
    EXPECT_EQ(message("G1 X1"),
              "строка 1, «G1»: подача F не задана: рабочему перемещению нужна скорость");
    EXPECT_EQ(message("G0 X1 X2"), "строка 1, «X2»: буква X дважды в одной строке");
    EXPECT_EQ(message("G0 G1"), "строка 1, «G1»: в строке уже есть G0 той же модальной группы");
    EXPECT_EQ(message("G0 B1"), "строка 1, «B1»: у станка только оси X, Y и Z");
    EXPECT_EQ(message("G2 X10 Y1 I5 F100"),
              "строка 1, «I5»: конец дуги не на её окружности: радиус в начале 5 мм, в конце "
              "5.099 мм");
    // A long word is quoted cut short, as every message of the program quotes a text.
    EXPECT_EQ(message(("G0 X" + std::string(60, '1')).c_str()),
              "строка 1, «X" + std::string(39, '1') + "…»: число слишком велико");
    // Beyond a double, too: still this reader's refusal, naming its word.
    EXPECT_EQ(message(("G0 X" + std::string(400, '9')).c_str()),
              "строка 1, «X" + std::string(39, '9') + "…»: число слишком велико");
}

}  // namespace
}  // namespace mirtak
