/*
 * Checks how a channel is chosen and built: the texts for a port choice and for a direct base are
 * parsed, and make_channel turns a choice into a channel. The factory is the real one, so what a
 * hardware channel can open depends on the PC that runs the tests. For that reason only the
 * simulated and the automatic choice have to be open here.
 */
#include "port/channel_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "port/simulated_machine.h"

namespace mirtak {
namespace {

TEST(PortChoice, ParsesTheFiveNamesOnly) {
    EXPECT_EQ(parse_port_choice("auto"), PortChoice::Auto);
    EXPECT_EQ(parse_port_choice("sim"), PortChoice::Sim);
    EXPECT_EQ(parse_port_choice("ppdev"), PortChoice::Ppdev);
    EXPECT_EQ(parse_port_choice("direct"), PortChoice::Direct);
    EXPECT_EQ(parse_port_choice("driver"), PortChoice::Driver);
    // The match is exact: a capital letter, a trailing blank or an empty text gives no choice at
    // all, not Auto.
    for (const std::string text : {"", "Sim", "auto ", "lpt", "Driver"}) {
        EXPECT_FALSE(parse_port_choice(text)) << "text \"" << text << "\"";
    }
}

// A card's base as the operator types it; below 0x100 are the board's own devices, and the three
// registers must fit in the I/O space.
TEST(PortChoice, ADirectBaseIsAnIoAddressAboveTheBoardsDevices) {
    // 57360 is 0xE010 in decimal. The highest base is 0xFFFD, since 0xFFFE + 2 would be 0x10000.
    // Hex digits need 0x or $ before them, so a bare E010 is refused.
    const std::vector<std::pair<std::string, std::optional<std::uint16_t>>> cases = {
        {"0xE010", 0xE010},       {"0Xe010", 0xE010},        {"$D000", 0xD000},
        {"57360", 0xE010},        {"0x100", 0x100},          {"0xFFFD", 0xFFFD},
        {"0x378", 0x378},         {"0xFF", std::nullopt},    {"0x60", std::nullopt},
        {"0xFFFE", std::nullopt}, {"0x10000", std::nullopt}, {"", std::nullopt},
        {"0x", std::nullopt},     {"E010", std::nullopt},    {"0xE010 ", std::nullopt},
        {"-1", std::nullopt},     {"$", std::nullopt},
    };
    for (const auto& [text, base] : cases) {
        EXPECT_EQ(parse_direct_base(text), base) << "text \"" << text << "\"";
    }
}

TEST(ChannelFactory, TheSimulatedChannelHasItsMachineAndNoOtherChannelHasOne) {
    auto sim = make_channel(PortChoice::Sim);
    EXPECT_EQ(sim->name(), "sim");
    EXPECT_TRUE(sim->is_open());
    EXPECT_NE(simulated_machine_of(*sim), nullptr);
    // Two simulated channels never share a machine. The temporary channel lives until the whole
    // comparison is done, so both pointers still point at live machines.
    EXPECT_NE(simulated_machine_of(*make_simulated_channel()), simulated_machine_of(*sim));

    EXPECT_EQ(simulated_machine_of(*make_channel(PortChoice::Driver)), nullptr);
}

// The system's own channel is ppdev on Linux and the driver on Windows; a machine without a port
// gets the simulated one.
TEST(ChannelFactory, AutoAlwaysGivesAnOpenChannel) {
#ifdef _WIN32
    const std::string system_channel = "driver";
#else
    const std::string system_channel = "ppdev";
#endif
    auto channel = make_channel(PortChoice::Auto);
    EXPECT_TRUE(channel->is_open());
    EXPECT_TRUE(channel->name() == system_channel || channel->name() == "sim") << channel->name();
}

TEST(ChannelFactory, EachChoiceGivesItsChannel) {
    for (const auto& [choice, name] :
         std::vector<std::pair<PortChoice, std::string>>{{PortChoice::Sim, "sim"},
                                                         {PortChoice::Ppdev, "ppdev"},
                                                         {PortChoice::Direct, "direct"},
                                                         {PortChoice::Driver, "driver"}}) {
        // Only the name is asked for, not is_open(), so a missing port or privilege does not
        // matter here.
        EXPECT_EQ(make_channel(choice)->name(), name);
    }
}

}  // namespace
}  // namespace mirtak
