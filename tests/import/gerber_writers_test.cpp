// Gerber files in the manners of the programs that write them, read as they are meant: what each
// writer does that others do not is no reason to refuse the board or to say something was left
// out.
#include <gtest/gtest.h>

#include <string>

#include "board_layer_fixture.h"

namespace mirtak {
namespace {

TEST(GerberWriters, EachWritersMannerIsReadAsItIsMeant) {
    const struct {
        const char* writer;
        std::string file;
        Point from;  // the one track each file draws
        Point to;
    } cases[] = {
        // Attributes put into comments with the '%' of the extended command they would be, once
        // left open and once closed after the comment's end.
        {"EAGLE 9",
         "G04 #@! %TF.Part,Single*\nG04 #@! %TF.FileFunction,Copper,L1,Top*%\n"
         "G04 EAGLE Gerber RS-274X export*\nG75*\n%MOMM*%\n%FSLAX34Y34*%\n%LPD*%\n%IPPOS*%\n"
         "%ADD10C,0.254000*%\nD10*\nX10000Y20000D02*\nX200000Y20000D01*\nM02*\n",
         {1, 2},
         {20, 2}},
        // Blanks about an aperture's sizes: after the comma, round the X, before the end.
        {"P-CAD",
         "%FSLAX23Y23*%\n%MOMM*%\n%ADD10C, 0.250*%\n%ADD11R, 1.500 X 1.000 *%\n"
         "G54D10*\nX1000Y2000D02*\nX20000Y2000D01*\nM02*\n",
         {1, 2},
         {20, 2}},
        // No zeros letter in the format: leading zeros omitted, as the format has it by default;
        // the old image parameters at their identity values.
        {"older EAGLE",
         "%FSAX24Y24*%\n%MOIN*%\n%OFA0B0*%\n%SFA1B1*%\n%MIA0B0*%\n%ICAS*%\n%IPPOS*%\n"
         "%ADD10C,0.0100*%\nG54D10*\nX10000Y5000D02*\nX20000Y5000D01*\nM02*\n",
         {25.4, 12.7},
         {50.8, 12.7}},
        // The identity parameters written with decimals.
        {"identity with decimals",
         "%FSLAX26Y26*%\n%MOMM*%\n%OFA0.000B0.000*%\n%SFA1.0B1.0*%\n%ADD10C,0.25*%\n"
         "D10*\nX1000000Y2000000D02*\nX20000000Y2000000D01*\nM02*\n",
         {1, 2},
         {20, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        Imported imported;
        import_layer(imported, c.file);
        EXPECT_TRUE(imported.notes.empty());
        Samples track;
        sample_segment(track, c.from, c.to);
        imported.expect_drawn(track);
    }
}

// What does change the image is still named: an offset that is not zero, a scale that is not one.
TEST(GerberWriters, ImageParametersThatMoveTheImageAreNamed) {
    for (const char* parameter : {"%OFA1.0B0*%\n", "%SFA2B1*%\n"}) {
        SCOPED_TRACE(parameter);
        Imported imported;
        import_layer(imported, std::string("%FSLAX26Y26*%\n%MOMM*%\n") + parameter +
                                   "%ADD10C,0.25*%\nD10*\nX1000000Y2000000D02*\n"
                                   "X20000000Y2000000D01*\nM02*\n");
        ASSERT_EQ(imported.notes.size(), 1u);
        EXPECT_EQ(imported.notes[0].first.rfind("параметр %", 0), 0u) << imported.notes[0].first;
    }
}

}  // namespace
}  // namespace mirtak
