/*
 * Runs DirectChannel on a fake set of port calls and compares the whole log, so both the addresses
 * and the order count. Construction asks for the registers of each base in turn, reads and writes
 * turn an address byte into a port number, and destruction gives the registers back.
 */
#include "port/direct_channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "port/lpt_constants.h"

namespace mirtak {
namespace {

struct FakeIo {
    std::vector<std::string> calls;
    int fail_from = 0;  // ioperm fails with EPERM from this base on (0: never)

    static std::string hex(unsigned long v) {
        char text[16];
        std::snprintf(text, sizeof text, "%lX", v);
        return text;
    }

    // The lambdas hold this, so the FakeIo must outlive the channel, whose destructor still logs
    // its releases.
    DirectCalls table() {
        return DirectCalls{
            [this](unsigned long from, unsigned long count, int on) {
                calls.push_back("ioperm " + hex(from) + " " + std::to_string(count) + " " +
                                std::to_string(on));
                // Only a request can fail; a release (on is 0) succeeds at any base.
                if (on != 0 && fail_from != 0 && from == static_cast<unsigned long>(fail_from)) {
                    errno = EPERM;
                    return -1;
                }
                return 0;
            },
            [this](std::uint16_t port) {
                calls.push_back("in " + hex(port));
                return std::uint8_t{0x78};
            },
            [this](std::uint8_t value, std::uint16_t port) {
                calls.push_back("out " + hex(value) + " " + hex(port));
            },
        };
    }
};

TEST(DirectChannel, AsksForTheThreeRegistersOfEachPortAndUsesTheAddressByte) {
    FakeIo io;
    {
        DirectChannel channel(io.table());
        EXPECT_EQ(channel.name(), "direct");
        ASSERT_TRUE(channel.is_open());
        std::uint8_t value = 0;
        EXPECT_TRUE(channel.read(LPT_SEL_2 | LPT_STATUS, value));
        EXPECT_EQ(value, 0x78);
        EXPECT_TRUE(channel.write(LPT_SEL_1 | LPT_CONTROL, 0x0C));
        EXPECT_TRUE(channel.write(0x70, 0x55));            // any other nibble: $278
        // Offset 4 lies past the three registers asked for. The channel refuses it itself, so the
        // log below has no call for it.
        EXPECT_FALSE(channel.read(LPT_SEL_1 | 4, value));  // $3C0 belongs to the display
    }
    EXPECT_EQ(io.calls,
              (std::vector<std::string>{"ioperm 3BC 3 1", "ioperm 378 3 1", "ioperm 278 3 1",
                                        "in 379", "out C 3BE", "out 55 278", "ioperm 3BC 3 0",
                                        "ioperm 378 3 0", "ioperm 278 3 0"}));
}

TEST(DirectChannel, WithoutThePrivilegeItStaysClosedAndGivesBackWhatItGot) {
    FakeIo io;
    // The second base is refused: $3BC was granted and is given back, and $278 is never asked for.
    io.fail_from = 0x378;
    {
        DirectChannel channel(io.table());
        EXPECT_FALSE(channel.is_open());
        EXPECT_EQ(channel.open_error(), EPERM);
        EXPECT_FALSE(channel.open_hint().empty());
        std::uint8_t value = 0;
        EXPECT_FALSE(channel.read(LPT_SEL_2 | LPT_DATA, value));
        EXPECT_FALSE(channel.write(LPT_SEL_2 | LPT_DATA, 1));
    }
    EXPECT_EQ(io.calls,
              (std::vector<std::string>{"ioperm 3BC 3 1", "ioperm 378 3 1", "ioperm 3BC 3 0"}));
}

}  // namespace
}  // namespace mirtak
