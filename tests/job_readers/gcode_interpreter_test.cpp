/*
 * Runs complete programs through the interpreter and checks the events that come out, mostly as
 * text with the source line number in front. The tests cover what carries over from line to line
 * (motion, feed, units, distance mode, offsets, spindle speed, chosen tool, waiting message) and
 * the order of events within one line. Options set the start point and travel height where a test
 * needs them. The last test runs longer programs in which these rules act together.
 */
#include "job_readers/gcode_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode_test_support.h"

namespace mirtak {
namespace {

using testing_support::run_gcode;
using testing_support::run_gcode_events;
using Events = std::vector<std::string>;

// Expected positions are absolute, in millimetres from the operator's zero, whatever units,
// distance mode or G92 offset the program uses; feeds are in mm/min.
struct ProgramCase {
    const char* name;
    const char* program;
    Events expected;
};

// Every program is a separate run, so no mode or offset reaches the next case, and a failure does
// not stop the cases after it.
void expect_programs(const std::vector<ProgramCase>& cases, const GcodeOptions& options = {}) {
    for (const ProgramCase& c : cases) {
        EXPECT_EQ(run_gcode(c.program, options), c.expected) << c.name;
    }
}

TEST(GcodeInterpreter, StraightMovesCarryTheirModesFromLineToLine) {
    expect_programs({
        {"an axis-only line continues the motion, a new F stays",
         "G0 X10 Y5\nZ-1\nG1 X20 F300\nY15\nF600 X0\nG0 Y0\nM2\n",
         {"1 rapid 10 5 0", "2 rapid 10 5 -1", "3 feed 20 5 -1 F300", "4 feed 20 15 -1 F300",
          "5 feed 0 15 -1 F600", "6 rapid 0 0 -1"}},
        {"any case, no blanks, leading zeros, numbers with and without a point",
         "g00x10.y005\nG01X.5Y-0.25Z-1F100.0\nN0010 G1 X+2\nn20.5 x3\nM02\n",
         {"1 rapid 10 5 0", "2 feed 0.5 -0.25 -1 F100", "3 feed 2 -0.25 -1 F100",
          "4 feed 3 -0.25 -1 F100"}},
        {"a motion word alone sets the mode without moving",
         "G1 F100\nX5\nG0\nY5\nM2\n",
         {"2 feed 5 0 0 F100", "4 rapid 5 5 0"}},
        {"incremental distances, back to absolute",
         "G91 G0 X10 Y10\nX5 Z-1\nG90 X1\nM2\n",
         {"1 rapid 10 10 0", "2 rapid 15 10 -1", "3 rapid 1 10 -1"}},
        {"inches: every length and the feed, which keeps its mm/min after G21",
         "G20 G0 X1 Y0.5\nG1 Z-0.1 F10\nG21 X10\nG91 G20 X1\nM2\n",
         {"1 rapid 25.4 12.7 0", "2 feed 25.4 12.7 -2.54 F254", "3 feed 10 12.7 -2.54 F254",
          "4 feed 35.4 12.7 -2.54 F254"}},
        {"a line's own units apply to its words",
         "G21 G0 X1\nG20 G1 X2 F1\nM2\n",
         {"1 rapid 1 0 0", "2 feed 50.8 0 0 F25.4"}},
        {"comments anywhere, the words around them read",
         "G0 (move) X1 ; the rest is a comment X9\n(MSG, nothing to pause)\nG0 Y1 (a) (b)\nM2\n",
         {"1 rapid 1 0 0", "3 rapid 1 1 0"}},
        {"words the system takes and leaves: feed mode, compensation off, G54, path, coolant",
         "G94 G40 G49 G54 G64 P0.01 Q0.01 M8\nG61 M7\nM9\nG0 X1\nM2\n",
         {"4 rapid 1 0 0"}},
    });
}

TEST(GcodeInterpreter, StartsWhereTheJobSaysTheToolStands) {
    GcodeOptions options;
    // G91 X1 counts from this point and reaches X6, but after G90 Y0 means the zero of the axes
    // and not the start's Y6.
    options.start = {5, 6, 10};
    expect_programs({{"incremental from the start",
                      "G91 G0 X1\nG90 G1 Y0 F60\nM2\n",
                      {"1 rapid 6 6 10", "2 feed 6 0 10 F60"}}},
                    options);
}

// G92 moves nothing; it stores the difference between where the tool is and what it should read.
// At X10, G92 X2 makes an offset of 8, and G92 X3 under G91 makes it 7, so X0 then goes to 7.
// Adding the offsets up or reading X3 as a distance would give another result.
TEST(GcodeInterpreter, G92MakesTheCurrentPointReadAsGivenUntilCleared) {
    expect_programs({
        {"offsets in X and Y, then Z",
         "G0 X10 Y10\nG92 X0 Y0\nG0 X5\nG91 X1\nG90\nG92 Z5\nG0 Z0\nG92.1\nG0 X0 Z0\nM2\n",
         {"1 rapid 10 10 0", "3 rapid 15 10 0", "4 rapid 16 10 0", "7 rapid 16 10 -5",
          "9 rapid 0 10 0"}},
        {"a second G92 replaces the first; G91 does not make it incremental",
         "G0 X10\nG92 X2\nG91 G92 X3\nG90 G0 X0\nM2\n",
         {"1 rapid 10 0 0", "4 rapid 7 0 0"}},
        {"in inches", "G20 G0 X1\nG92 X0\nG0 X1\nM2\n", {"1 rapid 25.4 0 0", "3 rapid 50.8 0 0"}},
    });
}

// Home is X0 Y0 at the travel height, and later moves start from there. With axis words the tool
// first makes a rapid to the intermediate point: from height 3, G91 G28 Z2 passes 5 and comes back
// to 3. That rapid is reported even when Z0 makes it no move at all. Without axis words there is
// only the home event.
TEST(GcodeInterpreter, G28GoesHomeThroughItsIntermediatePoint) {
    GcodeOptions options;
    options.travel_height = 3;
    expect_programs(
        {
            {"home, and the program goes on from there",
             "G0 X10 Y10 Z1\nG28\nG91 G0 X5\nM2\n",
             {"1 rapid 10 10 1", "2 home 0 0 3", "3 rapid 5 0 3"}},
            {"through a point, incremental as the distance mode is",
             "G0 X10 Y10 Z1\nG28 Z5\nG91 G28 Z2\nG28 G91 Z0.\nM2\n",
             {"1 rapid 10 10 1", "2 rapid 10 10 5", "2 home 0 0 3", "3 rapid 0 0 5", "3 home 0 0 3",
              "4 rapid 0 0 3", "4 home 0 0 3"}},
            {"home is the operator's zero, not the G92 one",
             "G0 X10\nG92 X0\nG28\nM2\n",
             {"1 rapid 10 0 0", "3 home 0 0 3"}},
        },
        options);
}

// Tool change, spindle and dwell come before the motion of their line and the program end after
// it, whatever the order of the words. An S gives an event only if the spindle is turning and the
// speed changes; with the spindle off it is kept for the next M3. T alone gives no event either.
TEST(GcodeInterpreter, SpindleToolDwellAndTheirOrderWithinALine) {
    expect_programs({
        {"spindle on, a new S while it turns, off",
         "S1000 M3\nS2000\nS2000\nM4\nM5\nS500\nM03\nM2\n",
         {"1 spindle cw S1000", "2 spindle cw S2000", "4 spindle ccw S2000", "5 spindle off S2000",
          "7 spindle cw S500"}},
        {"a spindle change comes before the line's motion, the end after it",
         "M3 S100\nG1 X1 F100 S700\nG1 X2 M5 M30\n",
         {"1 spindle cw S100", "2 spindle cw S700", "2 feed 1 0 0 F100", "3 spindle off S700",
          "3 feed 2 0 0 F100", "3 end m30"}},
        {"tool changes with their comments, T kept for a later M6",
         "T2 M6 (drill 0.8 mm) ; carbide\nT03\nG0 X1\nM6\nM2\n",
         {"1 tool 2 «drill 0.8 mm carbide»", "3 rapid 1 0 0", "4 tool 3 «»"}},
        {"the tool change before the line's motion",
         "G0 X1 T1 M6\nM2\n",
         {"1 tool 1 «»", "1 rapid 1 0 0"}},
        {"dwell in seconds, before the line's motion",
         "G4 P0.5\nG4 P2 G0 X1\nM2\n",
         {"1 dwell 0.5", "2 dwell 2", "2 rapid 1 0 0"}},
    });
}

// A message outlives its line until a pause uses it, while a plain comment serves only a pause on
// the same line. The second M0 in the first case has an empty text because the message is already
// spent.
TEST(GcodeInterpreter, PausesCarryTheMessageOrTheirLinesComments) {
    expect_programs({
        {"a message waits for the next pause, which takes it once",
         "(MSG, Insert the pen)\nG0 X1\nM0\nM0\nM2\n",
         {"2 rapid 1 0 0", "3 pause «Insert the pen»", "4 pause «»"}},
        {"a message on the pause's line; a later one replaces an earlier one",
         "(msg,first)\n( MSG , second )\nM0\n(MSG, Change the drill) M0\nM2\n",
         {"3 pause «second»", "4 pause «Change the drill»"}},
        {"without a message, the pause's own comments",
         "M1 (check the depth)\nM00 ; pen up?\nM2\n",
         {"1 optional pause «check the depth»", "2 pause «pen up?»"}},
    });
}

// A percent sign opens the program if only comments came before it and closes it otherwise, so in
// "G0 X1\n%" the first one already ends it. Nothing after the end is read: G41 and O100 there
// cause no refusal.
TEST(GcodeInterpreter, TheProgramEndsAtM2M30OrTheClosingPercentAndReadsNoFurther) {
    const auto end_of = [](const char* program) {
        const auto events = run_gcode_events(program);
        // Even an empty file must deliver an end event last, or back() would have nothing to
        // return. The end is returned by value because the event list dies with the lambda.
        return std::get<GcodeEnd>(events.back());
    };
    const struct {
        const char* program;
        // The line that ended the program, or the last line read. A final line break starts no new
        // line, so "%\nG0 X1\n" ends at 2, and an empty file at 0.
        std::size_t line;
        GcodeEndCause cause;
        // Whether the end carries a note, which is so only when the file runs out without M2, M30
        // or a closing percent.
        bool note;
    } cases[] = {
        {"G0 X1\nM2\nG41 not read\n", 2, GcodeEndCause::m2, false},
        {"G0 X1\nM30\n%\n", 2, GcodeEndCause::m30, false},
        {"%\nG0 X1\n%\nO100 not read\n", 3, GcodeEndCause::percent, false},
        {"(header)\n%\nG0 X1\n%\n", 4, GcodeEndCause::percent, false},
        {"G0 X1\n%\n", 2, GcodeEndCause::percent, false},
        {"%\nG0 X1\n", 2, GcodeEndCause::end_of_file, true},
        {"G0 X1\nG0 X2\n\n", 3, GcodeEndCause::end_of_file, true},
        {"", 0, GcodeEndCause::end_of_file, true},
    };
    for (const auto& c : cases) {
        const GcodeEnd end = end_of(c.program);
        EXPECT_EQ(end.line, c.line) << c.program;
        EXPECT_EQ(end.cause, c.cause) << c.program;
        EXPECT_EQ(!end.note.empty(), c.note) << c.program;
    }
    EXPECT_EQ(end_of("G0 X1\n").note,
              "в файле нет конца программы (M2 или M30): программа закончена на последней строке");
}

TEST(GcodeInterpreter, ProgramsAsHobbyCamWritesThem) {
    const char* isolation =
        "G94 ( Millimeters per minute feed rate. )\n"
        "G21 ( Units == Millimeters. )\n"
        "G90 ( Absolute coordinates. )\n"
        "G00 S10000 ( RPM spindle speed. )\n"
        "G01 F100.00000 ( Feed rate. )\n"
        "G00 Z2.00000 ( Retract )\n"
        "M03 ( Spindle on clockwise. )\n"
        "G04 P1.00000\n"
        "G00 X10.12345 Y5.00000\n"
        "G01 Z-0.10000\n"
        "G01 X12.00000 Y5.00000\n"
        "G00 Z2.00000\n"
        "M05\n"
        "M02\n";
    EXPECT_EQ(run_gcode(isolation),
              (Events{"6 rapid 0 0 2", "7 spindle cw S10000", "8 dwell 1", "9 rapid 10.1235 5 2",
                      "10 feed 10.1235 5 -0.1 F100", "11 feed 12 5 -0.1 F100", "12 rapid 12 5 2",
                      "13 spindle off S10000"}));
    const char* laser =
        "; generated by a vector plug-in\r\nG21\r\nG90\r\nG0 X10 Y10\r\nM3 S255\r\n"
        "G1 X20 Y10 F600\r\nG1 X20 Y20 S128\r\nM5\r\nG0 X0 Y0\r\nM2\r\n";
    EXPECT_EQ(
        run_gcode(laser),
        (Events{"4 rapid 10 10 0", "5 spindle cw S255", "6 feed 20 10 0 F600", "7 spindle cw S128",
                "7 feed 20 20 0 F600", "8 spindle off S128", "9 rapid 0 0 0"}));
    GcodeOptions options;
    options.travel_height = 10;
    // G91 on the G28 line stays in force, so the G90 after it is needed before absolute moves. The
    // T1 inside the comment selects no tool. The arc starts at 10 5, so I0 J5 puts the centre at
    // 10 10 with radius 5, and the end 15 10 is a quarter turn away.
    const char* post =
        "%\n(T1  D=3.175 CR=0. - ZMIN=-1. - flat end mill)\nG90 G94 G17\nG21\nG28 G91 Z0.\n"
        "G90\nT1 M6\nS12000 M3\nG54\nG0 X5. Y5.\nZ15.\nG1 Z-1. F300\nX10.\nG3 X15. Y10. I0. J5.\n"
        "G0 Z15.\nM5\nG28 G91 Z0.\nG90\nM30\n%\n";
    // Unlike M2, M30 has an entry in the text list, so the end shows here; the percent sign after
    // it is not read.
    EXPECT_EQ(
        run_gcode(post, options),
        (Events{"5 rapid 0 0 0", "5 home 0 0 10", "7 tool 1 «»", "8 spindle cw S12000",
                "10 rapid 5 5 10", "11 rapid 5 5 15", "12 feed 5 5 -1 F300", "13 feed 10 5 -1 F300",
                "14 arc ccw xy 15 10 -1 c 10 10 -1 r5 90deg F300", "15 rapid 15 10 15",
                "16 spindle off S12000", "17 rapid 15 10 15", "17 home 0 0 10", "19 end m30"}));
}

}  // namespace
}  // namespace mirtak
