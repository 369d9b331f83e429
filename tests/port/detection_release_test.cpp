// A run that ended without its own shut-down (a kill, a power cut of the PC) leaves the latch with
// the spindle on and coils energised. The next start's port detection must not put that byte back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/lpt_constants.h"
#include "port/lpt_port_connection.h"
#include "port/simulated_channel.h"

namespace mirtak {
namespace {

TEST(PortDetection, ALatchLeftWithTheSpindleOnEndsReleasedWithTheSpindleOff) {
    for (const std::uint8_t left : {std::uint8_t{0x83}, std::uint8_t{0xF3}, std::uint8_t{0xAA}}) {
        SCOPED_TRACE("latch left at " + std::to_string(left));
        auto channel = std::make_unique<SimulatedChannel>();
        SimulatedMachine& machine = channel->machine();
        // The last run latched pattern 3 into every driver, then left its step byte on the port.
        ASSERT_TRUE(channel->write(LPT_SEL_2 | LPT_DATA, 0xF3));
        ASSERT_TRUE(channel->write(LPT_SEL_2 | LPT_DATA, left));
        ASSERT_TRUE(machine.spindle_on());
        machine.set_recording(true);

        TLptPortConnection port(std::move(channel));
        EXPECT_EQ(port.Present, (std::array<bool, 3>{false, true, false}));
        EXPECT_FALSE(machine.spindle_on());
        EXPECT_EQ(machine.data_latch(), 0x00);
        for (int axis = 1; axis <= 3; ++axis) {
            EXPECT_EQ(machine.driver_pattern(axis), 0) << "axis " << axis;
        }
        std::vector<int> data_writes;
        for (const RecordedAccess& a : machine.accesses()) {
            if (a.write && a.address == (LPT_SEL_2 | LPT_DATA)) {
                data_writes.push_back(a.value);
            }
        }
        EXPECT_EQ(data_writes, (std::vector<int>{0x00, 0x55, 0xAA, 0x00, 0x70, 0x00}));
    }
}

}  // namespace
}  // namespace mirtak
