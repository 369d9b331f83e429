/*
 * Checks the way from a port name to an open channel: the text is parsed into a PortChoice, and
 * make_channel turns the choice into a channel whose name tells which one was built. Parsing is
 * exact, so near misses in letter case or spacing give no value. The fixed choices are judged by
 * name, since whether a hardware channel opens depends on the computer; only the simulated and the
 * automatic one must be open here.
 */
#include "port/channel_factory.h"

#include <gtest/gtest.h>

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
    for (const std::string text : {"", "Sim", "auto ", "lpt", "Driver"}) {
        EXPECT_FALSE(parse_port_choice(text)) << "text \"" << text << "\"";
    }
}

TEST(ChannelFactory, TheSimulatedChannelHasItsMachineAndNoOtherChannelHasOne) {
    auto sim = make_channel(PortChoice::Sim);
    EXPECT_EQ(sim->name(), "sim");
    EXPECT_TRUE(sim->is_open());
    EXPECT_NE(simulated_machine_of(*sim), nullptr);
    // A simulated channel has a machine of its own, so two channels must give two addresses. The
    // temporary lives until the statement ends, so both machines exist while the pointers are
    // compared.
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
        EXPECT_EQ(make_channel(choice)->name(), name);
    }
}

}  // namespace
}  // namespace mirtak
