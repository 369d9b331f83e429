/*
 * Runs whole programs with drilling cycles and checks the plain moves they turn into. A cycle line
 * sets the mode, R, depth, feed and, where needed, dwell or peck; axis-only lines after it drill
 * again with those values until G80 or another motion such as G0 ends the cycle. The first test
 * compares complete event lists, the second the line and word that a refusal names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode_test_support.h"

namespace mirtak {
namespace {

using testing_support::refusal;
using testing_support::run_gcode;
using Events = std::vector<std::string>;

TEST(GcodeDrillCycles, EachCycleExpandsIntoRapidsFeedsAndDwells) {
    const struct {
        const char* name;
        const char* program;
        // Each entry begins with the number of the line that caused it, so a hole repeated by an
        // axis-only line carries that line's number and not the cycle's. M2 adds no entry.
        Events expected;
    } cases[] = {
        {"G81 with G98: back to the initial level, repeated at each axis-only line",
         "G0 X0 Y0 Z5\nG81 X10 Y10 Z-2 R1 F100\nX20\nG80\nG0 X0 Y0\nM2\n",
         {"1 rapid 0 0 5", "2 rapid 10 10 5", "2 rapid 10 10 1", "2 feed 10 10 -2 F100",
          "2 rapid 10 10 5", "3 rapid 20 10 5", "3 rapid 20 10 1", "3 feed 20 10 -2 F100",
          "3 rapid 20 10 5", "5 rapid 0 0 5"}},
        {"G81 with G99: back to R only, and over to the next hole at R",
         "G0 Z5\nG99 G81 X10 Y10 Z-2 R1 F100\nX20 Y20\nG80\nM2\n",
         {"1 rapid 0 0 5", "2 rapid 10 10 5", "2 rapid 10 10 1", "2 feed 10 10 -2 F100",
          "2 rapid 10 10 1", "3 rapid 20 20 1", "3 feed 20 20 -2 F100", "3 rapid 20 20 1"}},
        {"starting below R: up to R first; the initial level is then R",
         "G0 Z0\nG81 X10 Z-2 R1 F100\nM2\n",
         {"1 rapid 0 0 0", "2 rapid 0 0 1", "2 rapid 10 0 1", "2 feed 10 0 -2 F100",
          "2 rapid 10 0 1"}},
        {"G82 dwells at the bottom",
         "G0 Z5\nG82 X10 Y10 Z-2 R1 P0.5 F100\nY20\nM2\n",
         {"1 rapid 0 0 5", "2 rapid 10 10 5", "2 rapid 10 10 1", "2 feed 10 10 -2 F100",
          "2 dwell 0.5", "2 rapid 10 10 5", "3 rapid 10 20 5", "3 rapid 10 20 1",
          "3 feed 10 20 -2 F100", "3 dwell 0.5", "3 rapid 10 20 5"}},
        // Pecks of 1.2 from R 1: to -0.2, -1.4, and the bottom; back down to 0.254 above each.
        {"G83 pecks out to R and back down to just above the depth reached",
         "G0 Z5\nG83 X10 Y10 Z-2 R1 Q1.2 F100\nM2\n",
         {"1 rapid 0 0 5", "2 rapid 10 10 5", "2 rapid 10 10 1", "2 feed 10 10 -0.2 F100",
          "2 rapid 10 10 1", "2 rapid 10 10 0.054", "2 feed 10 10 -1.4 F100", "2 rapid 10 10 1",
          "2 rapid 10 10 -1.146", "2 feed 10 10 -2 F100", "2 rapid 10 10 5"}},
        {"G83 with Q a whole share of the depth: no peck left over",
         "G0 Z5\nG83 Z-2 R0 Q1 F100\nM2\n",
         {"1 rapid 0 0 5", "2 rapid 0 0 0", "2 feed 0 0 -1 F100", "2 rapid 0 0 0",
          "2 rapid 0 0 -0.746", "2 feed 0 0 -2 F100", "2 rapid 0 0 5"}},
        {"G91: R from the starting Z, Z from R, X and Y from the last hole",
         "G0 X5 Y5 Z5\nG91 G81 X10 Y10 Z-3 R-4 F100\nX10\nM2\n",
         {"1 rapid 5 5 5", "2 rapid 15 15 5", "2 rapid 15 15 1", "2 feed 15 15 -2 F100",
          "2 rapid 15 15 5", "3 rapid 25 15 5", "3 rapid 25 15 1", "3 feed 25 15 -2 F100",
          "3 rapid 25 15 5"}},
        {"a new depth or R on a later line, and the hole drilled where the tool is",
         "G0 Z5\nG81 X1 Z-1 R1 F100\nZ-2 R2\nM2\n",
         {"1 rapid 0 0 5", "2 rapid 1 0 5", "2 rapid 1 0 1", "2 feed 1 0 -1 F100", "2 rapid 1 0 5",
          "3 rapid 1 0 2", "3 feed 1 0 -2 F100", "3 rapid 1 0 5"}},
        {"in inches, through G92's offset",
         "G20 G0 Z0.2\nG92 Z0\nG81 X1 Z-0.1 R0.1 F4\nM2\n",
         {"1 rapid 0 0 5.08", "3 rapid 0 0 7.62", "3 rapid 25.4 0 7.62",
          "3 feed 25.4 0 2.54 F101.6", "3 rapid 25.4 0 7.62"}},
        {"a cycle line with only Z drills where the tool stands",
         "G0 Z5\nG81 Z-1 R1 F100\nM2\n",
         {"1 rapid 0 0 5", "2 rapid 0 0 1", "2 feed 0 0 -1 F100", "2 rapid 0 0 5"}},
        {"a cycle line without coordinates only sets the cycle up",
         "G0 Z5\nG81 R1 F100\nX1 Z-1\nM2\n",
         {"1 rapid 0 0 5", "3 rapid 1 0 5", "3 rapid 1 0 1", "3 feed 1 0 -1 F100",
          "3 rapid 1 0 5"}},
        {"G0 ends the cycle: a later axis-only line is a rapid",
         "G0 Z5\nG81 X1 Z-1 R1 F100\nG0 X2\nX3\nM2\n",
         {"1 rapid 0 0 5", "2 rapid 1 0 5", "2 rapid 1 0 1", "2 feed 1 0 -1 F100", "2 rapid 1 0 5",
          "3 rapid 2 0 5", "4 rapid 3 0 5"}},
    };
    for (const auto& c : cases) {
        // The whole list is compared, so an extra, missing or reordered move fails even if the
        // hole ends at the right depth.
        EXPECT_EQ(run_gcode(c.program), c.expected) << c.name;
    }
}

// Expansion needs a known R, a depth not above R and a feed, plus a positive peck for G83 or a
// dwell that is not negative for G82. A peck must also be large enough for the depth: 100 mm in
// steps of 0.001 would make 100,000 pecks from one line.
TEST(GcodeDrillCycles, ACycleWithoutWhatItNeedsIsRefused) {
    const struct {
        const char* program;
        // Line number and word. When something is missing the cycle's own G word is named, as
        // there is no other word to point to; when a value is wrong or out of place, that value's
        // word is named.
        const char* refused;
    } cases[] = {
        {"G0 Z5\nG81 X1 Y1 Z-1 F100", "2 G81"},          // no R
        {"G81 X1 Y1 R1 F100", "1 G81"},                  // no depth
        {"G81 X1 Y1 Z-1 R1", "1 G81"},                   // no feed
        {"G82 X1 Z-1 R1 F100", "1 G82"},                 // no dwell
        {"G83 X1 Z-1 R1 F100", "1 G83"},                 // no peck
        {"G83 X1 Z-1 R1 Q0 F100", "1 Q0"},               // a peck of nothing
        {"G82 X1 Z-1 R1 P-1 F100", "1 P-1"},             // a negative dwell
        {"G81 X1 Z2 R1 F100", "1 Z2"},                   // the bottom above R
        {"G18 G81 X1 Z-1 R1 F100", "1 G81"},             // out of the XY plane
        {"G83 X0 Z-100 R0 Q0.001 F100", "1 Q0.001"},     // a hundred thousand pecks
        {"G81 X1 Z-1 R1 F100\nG0 X2\nG81 X3", "3 G81"},  // G0 dropped R and Z
        {"G81 X1 Z-1 R1 F100\nG80\nX2", "3 X2"},         // G80 leaves no motion
        {"G81 X1 Z-1 R1 F100 L2", "1 L2"},               // no repeats
        {"G81 X1 Z-1 R1 F100 Q1", "1 Q1"},               // Q belongs to G83
        {"G81 X1 Z-1 R1 F100 P1", "1 P1"},               // P belongs to G82
        {"G81 X1 Z-1 R1 F100\nG92 X0 R1", "2 R1"},       // the axes go to G92
    };
    for (const auto& c : cases) {
        // A program that is accepted by mistake fails here too, since the refusal then does not
        // match the expected line and word.
        EXPECT_EQ(refusal(c.program), c.refused) << c.program;
    }
}

}  // namespace
}  // namespace mirtak
