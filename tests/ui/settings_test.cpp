#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <fstream>
#include <sstream>

#include "ui_fixture.h"

namespace mirtak {
namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "Применить/сохранить" with a bad backlash edit: the error box tells of it, and what came before
// that edit is taken and written, what comes after is not.
TEST(SettingsTest, ApplyWithABadEditShowsTheErrorAndKeepsWhatWasSavedBeforeIt) {
    UiFixture f;
    f.show_page(PAGE_SETTINGS);
    f.type_into("Edit1", "250");
    f.type_into("ly_x", "2");
    f.type_into("ly_y", "abc");
    f.click("CheckBox20");  // Step/Dir: written after the backlash, so never reached
    std::string error;
    UiFixture::close_next_box(&error);
    f.click("Button9");

    EXPECT_FALSE(error.empty()) << "the standard error box was shown";
    EXPECT_NE(error.find("abc"), std::string::npos) << error;
    EXPECT_DOUBLE_EQ(f.state().steps_per_mm[AXIS_X], 250);
    EXPECT_DOUBLE_EQ(f.state().backlash_mm[AXIS_X], 2);
    const std::string cfg = read_file(f.dir() / "cfg.ini");
    EXPECT_NE(cfg.find("itx=250"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("ly_x=2"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("ly_y"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("st/dir"), std::string::npos) << cfg;
}

// The port panel on its widgets: the test byte composed from the eight boxes is written, and the
// poll shows the data register in the label and the indicators.
TEST(SettingsTest, PortPanelSendsTheTestByteAndShowsTheRegister) {
    UiFixture f;
    f.show_page(PAGE_SETTINGS);
    f.click("CheckBox1");
    f.click("CheckBox8");
    f.click("Button4");
    EXPECT_TRUE(ends_with(f.data_writes(), {129}));
    EXPECT_EQ(f.widget<QLabel>("Label35")->text(), "129");
    auto* bit7 = f.widget<QProgressBar>("Gauge9");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bit7->value() == 100; }, kPatienceMs));
    EXPECT_EQ(f.widget<QLabel>("Label23")->text(), "129");
    EXPECT_EQ(f.widget<QProgressBar>("Gauge3")->value(), 0);
}

}  // namespace
}  // namespace mirtak

namespace mirtak {
namespace {

// The simulated machine is wired as the settings tab says, as the console wires it: after the
// Step/Dir box is checked, a jog's STEP pulses move the motor, and after it is cleared again the
// phase patterns do.
TEST(SettingsTest, TheSimulatedMachineFollowsTheWiringOfTheSettingsTab) {
    UiFixture f;
    for (const bool step_dir : {true, false}) {
        f.show_page(PAGE_SETTINGS);
        f.click("CheckBox20");
        ASSERT_EQ(f.form().CheckBox20.checked(), step_dir);
        EXPECT_EQ(f.sim->step_dir_wiring(), step_dir);
        f.show_page(PAGE_MANUAL);
        const std::int64_t before = f.sim->axis(AXIS_X).position;
        f.click("B_right");
        EXPECT_EQ(f.sim->axis(AXIS_X).position - before, 1) << step_dir;
    }
}

// A card's port in the port list: the box keeps its size on the form, and its list opens wide
// enough to read the port's base and device whole.
TEST(SettingsTest, ThePortListOpensWideEnoughForACardsPort) {
    UiFixture f;
    f.show_page(PAGE_SETTINGS);
    f.form().ComboBox1.add_item("$E010 (parport1)");
    auto* box = f.widget<QComboBox>("ComboBox1");
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->width(), 57);
    EXPECT_GE(box->view()->minimumWidth(),
              box->fontMetrics().horizontalAdvance("$E010 (parport1)"));
}

}  // namespace
}  // namespace mirtak
