/*
 * Checks the panel that writes a test byte to the port's data register and polls it back. Check
 * boxes make up the byte, Button4 writes it, and the poll, called directly or by Timer1, shows the
 * value as a number and as one gauge per bit.
 */
#include "app/port_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app_fixture.h"

namespace mirtak {
namespace {

// Box n adds 2 to the power n, so boxes 0 and 7 give 1 + 128 = 129.
TEST(PortPanelTest, TestByteIsThePlainSumOfTheBoxesWrittenUnchanged) {
    const struct {
        std::vector<int> bits;
        int value;
    } cases[] = {{{}, 0}, {{0, 7}, 129}, {{0, 1, 2, 3, 4, 5, 6, 7}, 255}, {{4}, 16}};
    for (const auto& c : cases) {
        AppFixture f;
        // Values other than zero, so that mixing them into the test byte or overwriting them would
        // show.
        f.state().spindle_bits = 128;
        f.state().last_output = 3;
        for (int bit : c.bits) {
            f.form().test_check_box(bit).operator_click();
        }
        f.form().Button4.operator_click();
        EXPECT_EQ(f.form().Label35.caption(), std::to_string(c.value));
        EXPECT_EQ(f.data_writes(), (std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.value)}));
        EXPECT_EQ(f.state().spindle_bits, 128);
        EXPECT_EQ(f.state().last_output, 3);
    }
}

TEST(PortPanelTest, PollShowsTheDataRegisterBitByBit) {
    AppFixture f;
    for (int bit = 0; bit < 8; ++bit) {
        f.form().test_check_box(bit).operator_click();
    }
    f.form().Button4.operator_click();
    Timer1Timer(f.machine());
    EXPECT_EQ(f.form().Label23.caption(), "255");
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(f.form().port_gauge(bit).progress(), 100) << bit;
    }
    // A second click clears bits 0 and 7: 255 - 1 - 128 = 126.
    f.form().CheckBox1.operator_click();
    f.form().CheckBox8.operator_click();
    f.form().Button4.operator_click();
    Timer1Timer(f.machine());
    EXPECT_EQ(f.form().Label23.caption(), "126");
    EXPECT_EQ(f.form().port_gauge(0).progress(), 0);
    EXPECT_EQ(f.form().port_gauge(1).progress(), 100);
    EXPECT_EQ(f.form().port_gauge(7).progress(), 0);
}

TEST(PortPanelTest, PollRunsOnItsTimerAtTheSpinEditInterval) {
    AppFixture f;
    // Intervals outside 50 to 5000 end up at the nearer bound.
    f.form().SpinEdit1.set_position(10);
    EXPECT_EQ(f.form().Timer1.interval(), 50);
    f.form().SpinEdit1.set_position(9000);
    EXPECT_EQ(f.form().Timer1.interval(), 5000);
    f.form().SpinEdit1.set_position(100);
    f.form().CheckBox3.operator_click();
    f.form().Button4.operator_click();
    // Long enough for a poll at interval 100, so the timer itself has to bring the 4 of bit 2 to
    // the label.
    f.host.idle(150'000'000);
    EXPECT_EQ(f.form().Label23.caption(), "4");
    EXPECT_EQ(f.form().port_gauge(2).progress(), 100);
}

}  // namespace
}  // namespace mirtak
