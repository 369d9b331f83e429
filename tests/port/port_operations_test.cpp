/*
 * Checks the functions that turn an address byte into a base, a port's text into a selector, and
 * status or data bytes into switch and bit states, together with the search for ports that answer.
 * They run on a ScriptedChannel: the tests set its registers, its latching ports and its failing
 * addresses, then compare its log. TLptPortConnection takes the channel over, so a test that goes
 * on scripting it keeps a pointer or reference. Building the connection already writes to the
 * ports, which is why the log is cleared before the part under test.
 */
#include "port/port_operations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/channel_ports.h"
#include "port/lpt_constants.h"
#include "scripted_channel.h"

namespace mirtak {
namespace {

using test::R;
using test::ScriptedChannel;

TEST(AddressByte, SelectsBaseByHighNibbleAndRegisterByLowThreeBits) {
    struct Case {
        std::uint8_t address;
        std::uint16_t base;
    };
    // Only the nibbles 1 and 2 have a base of their own; 3 and all the others tried give 0x278.
    // This function knows nothing of cards, so 0x40 gives 0x278 even though a channel may hold a
    // card under it. The low bits do not disturb the base: 0x2F is still 0x378.
    const std::vector<Case> cases = {
        {0x10, 0x3BC}, {0x12, 0x3BC}, {0x20, 0x378}, {0x22, 0x378}, {0x30, 0x278},
        {0x32, 0x278}, {0x00, 0x278}, {0x40, 0x278}, {0xF1, 0x278}, {0x2F, 0x378},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "address 0x" << std::hex << int{c.address});
        EXPECT_EQ(base_for_address(c.address), c.base);
    }
}

// A card's port is chosen by its whole name in the list; the three standard texts keep their
// meaning, and anything else is $278, as it always was.
TEST(PortBase, OnlyTheExactTextsSelectTheirPorts) {
    auto channel = std::make_unique<ScriptedChannel>();
    channel->reached.push_back(ChannelPort{0x40, 0xE010, "$E010 (parport1)"});
    channel->reached.push_back(ChannelPort{0x50, 0xD000, "$D000"});
    const TLptPortConnection port(std::move(channel));
    struct Case {
        std::string text;
        std::uint8_t selector;
    };
    // A card's name includes the device in brackets, so the bare base "$E010" or another device's
    // number does not match. A near miss gives no error: it selects $278, exactly as the text
    // "$278" does.
    const std::vector<Case> cases = {
        {"$3BC", LPT_SEL_1},
        {"$378", LPT_SEL_2},
        {"$278", LPT_SEL_3},
        {"", LPT_SEL_3},
        {"$3bc", LPT_SEL_3},
        {"$378 ", LPT_SEL_3},
        {"378", LPT_SEL_3},
        {"LPT1", LPT_SEL_3},
        {"$E010 (parport1)", 0x40},
        {"$D000", 0x50},
        {"$E010", LPT_SEL_3},
        {"$e010 (parport1)", LPT_SEL_3},
        {"$E010 (parport2)", LPT_SEL_3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(port_base(port, c.text), c.selector) << "text \"" << c.text << "\"";
    }
    // A channel that did not open reaches no card.
    auto shut = std::make_unique<ScriptedChannel>();
    // The name that gave 0x40 above now gives $278, although the port is still listed.
    shut->open = false;
    shut->reached.push_back(ChannelPort{0x40, 0xE010, "$E010 (parport1)"});
    const TLptPortConnection closed(std::move(shut));
    EXPECT_EQ(port_base(closed, "$E010 (parport1)"), LPT_SEL_3);
}

// The three standard selectors are always probed, as the detection always did; a card's port
// after them, in the channel's order. Each probe ends with the motors-off bytes on its port.
TEST(PortsThatAnswer, ProbesTheStandardPortsThenTheCardsAndReleasesEach) {
    auto owned = std::make_unique<ScriptedChannel>();
    // Stays valid after the move below: the connection takes over the pointer, while the object
    // itself stays in place.
    ScriptedChannel& script = *owned;
    script.reached = {ChannelPort{LPT_SEL_2, 0x378, "$378"},
                      ChannelPort{0x40, 0xE010, "$E010 (parport1)"},
                      ChannelPort{0x50, 0xD000, "$D000 (parport2)"}};
    script.latching = {0x20, 0x40};  // nothing at $D000: its bus floats
    TLptPortConnection port(std::move(owned));
    script.log.clear();
    const std::vector<ChannelPort> found = ports_that_answer(port);
    std::vector<std::string> names;
    for (const ChannelPort& p : found) {
        names.push_back(p.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"$378", "$E010 (parport1)"}));
    EXPECT_EQ(found[1].base, 0xE010);
    std::vector<std::uint8_t> probed;
    // Keeps writes to data registers only and folds a run on one address into one entry, so the
    // six writes to 0x10 count once. Going back to a port later would add a second entry and fail
    // the comparison.
    for (const test::Access& a : script.log) {
        if (a.write && (a.address & 7) == LPT_DATA &&
            (probed.empty() || probed.back() != a.address)) {
            probed.push_back(a.address);
        }
    }
    // 0x10 and 0x30 are probed though the channel does not list them, and 0x50 is probed though it
    // does not answer.
    EXPECT_EQ(probed, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0x40, 0x50}));
    for (const std::uint8_t data :
         {std::uint8_t{0x10}, std::uint8_t{0x20}, std::uint8_t{0x30}, std::uint8_t{0x40}}) {
        std::vector<std::uint8_t> written;
        for (const test::Access& a : script.log) {
            if (a.write && a.address == data) {
                written.push_back(a.value);
            }
        }
        // 0x55 and 0xAA between them set each data bit once to 1 and once to 0. The ports at 0x10
        // and 0x30 do not latch and still get all six bytes, so the closing bytes do not depend on
        // the result of the probe.
        EXPECT_EQ(written, (std::vector<std::uint8_t>{0x00, 0x55, 0xAA, 0x00, 0x70, 0x00}))
            << "port 0x" << std::hex << int{data};
    }
}

TEST(StatusInputs, OpenSwitchesReadFreeAndBusyIsInverted) {
    struct Case {
        std::uint8_t status;
        bool x, y, z, max;
    };
    // X is bit 6, Z bit 5 and the maximum switch bit 4, each free when set; Y is bit 7 and free
    // when clear. So 0x30, with bits 6 and 7 clear, trips X alone. The low four bits play no part:
    // 0x0F reads like 0x00, and 0xFF like 0xF0.
    const std::vector<Case> cases = {
        {0x00, false, true, false, false},  // every pin low
        {0xF0, true, false, true, true},    // only pin 11 low
        {0x70, true, true, true, true},     // every pin high: all free
        {0x30, false, true, true, true},   {0x50, true, true, false, true},
        {0x60, true, true, true, false},   {0xFF, true, false, true, true},
        {0x0F, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << int{c.status});
        EXPECT_EQ(status_x_free(c.status), c.x);
        EXPECT_EQ(status_y_free(c.status), c.y);
        EXPECT_EQ(status_z_free(c.status), c.z);
        EXPECT_EQ(status_max_free(c.status), c.max);
    }
}

// A connection on a scripted channel with an empty log. The connection owns the channel, so script
// may be used only while port is alive.
struct PortOnScript {
    ScriptedChannel* script;
    std::unique_ptr<TLptPortConnection> port;

    PortOnScript() {
        auto channel = std::make_unique<ScriptedChannel>();
        // Taken before the move, which leaves channel empty.
        script = channel.get();
        port = std::make_unique<TLptPortConnection>(std::move(channel));
        script->log.clear();
    }
};

TEST(LimitOperations, EachReadsTheStatusOfTheChosenPortOnce) {
    PortOnScript p;
    p.script->registers[0x21] = 0x30;  // X tripped on $378
    p.script->registers[0x31] = 0xF0;  // Y tripped on $278
    EXPECT_FALSE(limit_x_free(*p.port, "$378"));
    EXPECT_TRUE(limit_y_free(*p.port, "$378"));
    EXPECT_TRUE(limit_z_free(*p.port, "$378"));
    EXPECT_TRUE(limit_max_free(*p.port, "$378"));
    EXPECT_TRUE(limit_x_free(*p.port, "$278"));
    // Lower case is not a port's text, so this reads $278, where Y is tripped.
    EXPECT_FALSE(limit_y_free(*p.port, "$3bc"));
    // Six calls make six reads and no writes: the status is fetched afresh each time, never kept
    // from the call before.
    EXPECT_EQ(p.script->log,
              (std::vector<test::Access>{R(0x21, 0x30), R(0x21, 0x30), R(0x21, 0x30), R(0x21, 0x30),
                                         R(0x31, 0xF0), R(0x31, 0xF0)}));
}

TEST(LimitOperations, AFailedReadGivesStatusZero) {
    PortOnScript p;
    p.script->registers[0x21] = 0x70;
    // The register holds 0x70, all free, but the failed read counts as 0x00. X, Z and the maximum
    // then read as tripped, while the inverted Y reads as free.
    p.script->failing = {0x21};
    EXPECT_FALSE(limit_x_free(*p.port, "$378"));
    EXPECT_TRUE(limit_y_free(*p.port, "$378"));
    EXPECT_FALSE(limit_z_free(*p.port, "$378"));
    EXPECT_FALSE(limit_max_free(*p.port, "$378"));
}

TEST(DataBit, ReadsTheDataRegisterOncePerBit) {
    PortOnScript p;
    // 0xA5 is 1010 0101 in binary; the expected list starts from bit 0, at the right.
    p.script->registers[0x10] = 0xA5;
    const bool expected[8] = {true, false, true, false, false, true, false, true};
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(data_bit(*p.port, "$3BC", bit), expected[bit]) << "bit " << bit;
    }
    EXPECT_EQ(p.script->log.size(), 8u);
    EXPECT_EQ(p.script->log.front(), R(0x10, 0xA5));
    // A bit number outside 0 to 7 gives false; shifting by a negative number would be undefined.
    EXPECT_FALSE(data_bit(*p.port, "$3BC", 8));
    EXPECT_FALSE(data_bit(*p.port, "$3BC", -1));
}

}  // namespace
}  // namespace mirtak
