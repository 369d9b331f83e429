#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>
#include <fstream>

#include "ui_fixture.h"

namespace mirtak {
namespace {

// One LINE of 2 mm along X.
constexpr const char* kShortLine =
    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
    " 11\n2.0\n 21\n0.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";

// The drawing job as an operator starts it on the jobs tab: the kind of program chosen in its
// box, the speeds typed, "Рисовать" clicked. The machine draws the line, comes back to 0,0 and is
// released at the end.
TEST(JobTabTest, DrawingJobRunsFromItsButton) {
    UiFixture f(UiFixture::cfg_with_steps_per_mm(40));
    const std::filesystem::path dxf = f.dir() / "line.dxf";
    std::ofstream(dxf) << kShortLine;
    f.show_page(PAGE_PROGRAM);
    auto* kind = f.widget<QComboBox>("Programs");
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    ASSERT_FALSE(f.widget("B_risov")->isHidden());
    for (const char* speed : {"e_sped", "e_sped2", "e_sped_dow", "e_sped_up"}) {
        f.type_into(speed, "20");
    }
    f.type_into("name_files", dxf.string().c_str());
    f.click("B_risov");

    EXPECT_FALSE(f.state().job_running);
    EXPECT_EQ(f.sim->axis(AXIS_X).steps, 2 * 80) << "2 mm out and back";
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 0);
    EXPECT_GT(f.sim->axis(AXIS_Z).steps, 0) << "the pen went down and up";
    EXPECT_NEAR(f.state().pos_x, 0, 1e-9);
    EXPECT_TRUE(ends_with(f.data_writes(), kMotorsOff));
}

// A G-code program from its page: the tab clicked, the program named, "Рисовать" clicked. The
// machine makes the program's moves, the spindle on between M3 and M5, ends where the program
// ends and is released.
TEST(JobTabTest, GcodeProgramRunsFromItsPage) {
    UiFixture f(UiFixture::cfg_with_steps_per_mm(40));
    const std::filesystem::path program = f.dir() / "square.nc";
    std::ofstream(program) << "G21 G90\nG0 X1 Y1\nM3\nG1 Z-0.5 F120\nG1 X3 F300\nG1 Y3\n"
                              "G0 Z1\nM5\nM2\n";
    f.show_page(PAGE_PROGRAM);
    f.type_into("e_pero", "1");
    auto* kind = f.widget<QComboBox>("Programs");
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    f.widget<QTabWidget>("PageControl2")->setCurrentIndex(PAGE_GCODE);
    f.form().CB_vozvrat.set_checked(false);
    f.type_into("name_gcode", program.string().c_str());
    ASSERT_FALSE(f.widget("B_risov")->isHidden());
    f.click("B_risov");

    EXPECT_FALSE(f.state().job_running);
    EXPECT_EQ(f.sim->axis(AXIS_X).position, 3 * 40);
    EXPECT_EQ(f.sim->axis(AXIS_Y).position, 3 * 40);
    EXPECT_EQ(f.sim->axis(AXIS_Z).position, 1 * 40);
    EXPECT_FALSE(f.sim->spindle_on());
    EXPECT_TRUE(ends_with(f.data_writes(), kMotorsOff));
}

}  // namespace
}  // namespace mirtak
