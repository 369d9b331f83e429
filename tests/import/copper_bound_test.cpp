// The bound on the work of cutting a copper layer by its clear objects. Apart from the tests of
// what the jobs draw: the jobs' form controls have a type of the same name as the board's
// placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "import/board_writer.h"
#include "import/copper_layer.h"
#include "import/gerber_reader.h"
#include "import/import_error.h"
#include "import/importer.h"
#include "import/output_file.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

std::string stroke(double x0, double y0, double x1, double y1) {
    char text[96];
    std::snprintf(text, sizeof text, "X%lldY%lldD02*\nX%lldY%lldD01*\n", std::llround(x0 * 1e6),
                  std::llround(y0 * 1e6), std::llround(x1 * 1e6), std::llround(y1 * 1e6));
    return text;
}

// Two hundred tracks under one wide clear stroke across them all.
std::string tracks_under_a_wide_clear_stroke() {
    std::string s = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.25*%\n%ADD11C,20*%\nG01*\nD10*\n";
    for (int k = 0; k < 200; ++k) {
        s += stroke(0, k * 0.5, 100, k * 0.5);
    }
    return s + "%LPC*%\nD11*\n" + stroke(50, -10, 50, 110) + "%LPD*%\nM02*\n";
}

// A wide clear stroke over many dark ones takes in its whole outline at each of them, so a few
// lines could keep the cutting busy for hours: it is bounded by the points it takes in and
// refused past them, naming the line that reached the bound. Within the import's own bound the
// same layer is imported.
TEST(CopperBound, CuttingIsRefusedPastThePointsItMayTakeIn) {
    const std::string gerber = tracks_under_a_wide_clear_stroke();
    BoardSurvey survey;
    Dropped dropped;
    std::istringstream first(gerber);
    read_gerber(first, 0.01, false, survey, dropped);
    TempFolder folder;
    {
        ImportOutputFile out(folder.path() / "layer.gbr");
        GerberWriter writer(out, survey, Placement{});
        CopperLayer copper(writer, survey, 0.01, dropped, 10'000);
        std::istringstream second(gerber);
        try {
            read_gerber(second, 0.01, false, copper, dropped);
            ADD_FAILURE() << "no error";
        } catch (const ImportError& e) {
            const std::string said = e.what();
            EXPECT_NE(said.find("строка 410: "), std::string::npos) << said;
            EXPECT_NE(said.find("больше 10 000 точек контуров"), std::string::npos) << said;
        }
    }
    const ImportResult r =
        import_files({folder.write("tracks.gbr", gerber)}, folder.path() / "out", {});
    EXPECT_TRUE(std::filesystem::exists(r.files.at(0).written));
}

}  // namespace
}  // namespace mirtak
