/*
 * Runs DirectChannel on a fake I/O layer that writes down each call as text and touches no
 * hardware. The channel asks for its port ranges when it is built, turns each address byte into
 * one port access, and gives the ranges back when it is destroyed. The tests therefore keep the
 * channel in an inner block and compare the whole list of calls after that block, where the order
 * of the entries counts as much as their content.
 */
#include "port/direct_channel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "port/channel_ports.h"
#include "port/lpt_constants.h"

namespace mirtak {
namespace {

// Keeps the calls in the order they come; hex() writes addresses and values in upper case with no
// prefix or padding, so 0x0C appears as C in the expected lists.
struct FakeIo {
    std::vector<std::string> calls;
    int fail_from = 0;  // ioperm fails with EPERM from this base on (0: never)

    static std::string hex(unsigned long v) {
        char text[16];
        std::snprintf(text, sizeof text, "%lX", v);
        return text;
    }

    // The three functions capture this, so the FakeIo has to stay where it is and outlive every
    // channel built from its table.
    DirectCalls table() {
        return DirectCalls{
            [this](unsigned long from, unsigned long count, int on) {
                calls.push_back("ioperm " + hex(from) + " " + std::to_string(count) + " " +
                                std::to_string(on));
                // Only a request for this one base is refused. Giving a range back (on == 0)
                // succeeds, and errno is set because the channel reports it through open_error().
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
        // The high nibble picks the base and the low three bits the register: LPT_SEL_2 with the
        // status register is 0x378 + 1 = 0x379, and LPT_SEL_1 with control is 0x3BC + 2 = 0x3BE.
        EXPECT_TRUE(channel.read(LPT_SEL_2 | LPT_STATUS, value));
        EXPECT_EQ(value, 0x78);
        EXPECT_TRUE(channel.write(LPT_SEL_1 | LPT_CONTROL, 0x0C));
        EXPECT_TRUE(channel.write(0x70, 0x55));            // any other nibble: $278
        EXPECT_FALSE(channel.read(LPT_SEL_1 | 4, value));  // $3C0 belongs to the display
    }
    // The refused read has no entry, so it was turned down before any port was touched. The last
    // three entries come from the destructor.
    EXPECT_EQ(io.calls,
              (std::vector<std::string>{"ioperm 3BC 3 1", "ioperm 378 3 1", "ioperm 278 3 1",
                                        "in 379", "out C 3BE", "out 55 278", "ioperm 3BC 3 0",
                                        "ioperm 378 3 0", "ioperm 278 3 0"}));
}

// A card's base that the operator names: its three registers are asked for with ioperm, which
// reaches any I/O address, and it is reached under the first card selector; every other nibble
// still reaches $278. A named standard base adds nothing.
TEST(DirectChannel, ReachesANamedCardBaseUnderTheFirstCardSelector) {
    FakeIo io;
    {
        DirectChannel channel(io.table(), std::nullopt, 0xE010);
        ASSERT_TRUE(channel.is_open());
        std::vector<std::string> names;
        for (const ChannelPort& p : channel.ports()) {
            names.push_back(p.name + " " + FakeIo::hex(p.selector));
        }
        // The card takes 0x40, the next nibble after the three standard selectors.
        EXPECT_EQ(names, (std::vector<std::string>{"$3BC 10", "$378 20", "$278 30", "$E010 40"}));
        std::uint8_t value = 0;
        EXPECT_TRUE(channel.write(0x40 | LPT_DATA, 0x12));
        EXPECT_TRUE(channel.read(0x40 | LPT_STATUS, value));
        // The emergency write reaches the control register here, at 0xE010 + 2 = 0xE012;
        // PpdevChannel refuses that register in an emergency.
        EXPECT_TRUE(channel.write_in_emergency(0x40 | LPT_CONTROL, 0x04));
        EXPECT_FALSE(channel.read(0x40 | 3, value));
        // With one card named, 0x50 belongs to no port, so the byte goes out on 278.
        EXPECT_TRUE(channel.write(0x50 | LPT_DATA, 0x55));
        // 0x18 & 7 is 0 and its high nibble is 1, so this is the data register at 3BC.
        EXPECT_TRUE(channel.write(0x18, 0x01));  // bit 3 is not part of the register code
    }
    EXPECT_EQ(io.calls,
              (std::vector<std::string>{"ioperm 3BC 3 1", "ioperm 378 3 1", "ioperm 278 3 1",
                                        "ioperm E010 3 1", "out 12 E010", "in E011", "out 4 E012",
                                        "out 55 278", "out 1 3BC", "ioperm 3BC 3 0",
                                        "ioperm 378 3 0", "ioperm 278 3 0", "ioperm E010 3 0"}));

    // Declared before its channel and so destroyed after it: the channel's destructor still
    // records its releases here.
    FakeIo standard;
    DirectChannel channel(standard.table(), std::nullopt, 0x378);
    EXPECT_EQ(channel.ports().size(), 3u);
    EXPECT_EQ(standard.calls.size(), 3u);
}

TEST(DirectChannel, WithoutThePrivilegeItStaysClosedAndGivesBackWhatItGot) {
    FakeIo io;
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
    // 3BC is granted, 378 is refused and 278 is then not asked for. Only the granted range is
    // given back, and the read and write on the closed channel leave no entry.
    EXPECT_EQ(io.calls,
              (std::vector<std::string>{"ioperm 3BC 3 1", "ioperm 378 3 1", "ioperm 3BC 3 0"}));

    // A card's base refused gives back the standard ones.
    FakeIo card;
    card.fail_from = 0xE010;
    {
        DirectChannel channel(card.table(), std::nullopt, 0xE010);
        EXPECT_FALSE(channel.is_open());
        EXPECT_TRUE(channel.ports().empty());
    }
    // One refusal closes the whole channel, even with all three standard ports granted. E010 has
    // no release because it was never granted.
    EXPECT_EQ(card.calls,
              (std::vector<std::string>{"ioperm 3BC 3 1", "ioperm 378 3 1", "ioperm 278 3 1",
                                        "ioperm E010 3 1", "ioperm 3BC 3 0", "ioperm 378 3 0",
                                        "ioperm 278 3 0"}));
}

}  // namespace
}  // namespace mirtak
