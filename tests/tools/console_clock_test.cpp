/*
 * Checks which clock the console picks for a port channel and the line it prints about it. Each
 * table row names a channel kind, which channel_of builds without touching hardware; console_clock
 * then gets that channel with the row's real-time request, and both its fields are compared.
 */
#include "tools/console_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "port/channel_factory.h"
#include "port/direct_channel.h"
#include "port/ppdev_channel.h"

namespace mirtak {
namespace {

// Channels of the three kinds, opened on stand-ins for the system: the real ones find no port.
std::unique_ptr<PortChannel> channel_of(const std::string& kind) {
    // The first and last calls report failure with -1 and the paths do not exist, so the result
    // depends on no parallel port of the host.
    if (kind == "ppdev") {
        return std::make_unique<PpdevChannel>(
            PpdevCalls{[](const char*, int) { return -1; }, [](int) { return 0; },
                       [](int, unsigned long, unsigned char*) { return -1; }},
            "/nonexistent/proc", "/nonexistent/dev");
    }
    if (kind == "direct") {
        return std::make_unique<DirectChannel>(DirectCalls{
            [](unsigned long, unsigned long, int) { return 0; },
            [](std::uint16_t) { return std::uint8_t{0xFF}; }, [](std::uint8_t, std::uint16_t) {}});
    }
    // Any other string lands here too; the test's name check catches a mistyped kind.
    return make_simulated_channel();
}

TEST(ConsoleClock, OnlyTheSimulatedMachineRunsOnTheVirtualClock) {
    struct Case {
        std::string kind;
        bool asked;
        bool real_time;
        std::string line;
    };
    // Only for sim does the result follow `asked`: ppdev with false still expects real_time true.
    const Case cases[] = {
        {"sim", false, false, "clock: virtual"},
        {"sim", true, true, "clock: real"},
        {"ppdev", false, true,
         "clock: real (ppdev is a real port, always paced on the real clock)"},
        {"ppdev", true, true, "clock: real (ppdev is a real port, always paced on the real clock)"},
        {"direct", false, true,
         "clock: real (direct is a real port, always paced on the real clock)"},
    };
    for (const Case& c : cases) {
        const auto channel = channel_of(c.kind);
        ASSERT_EQ(channel->name(), c.kind);
        const ConsoleClock clock = console_clock(*channel, c.asked);
        EXPECT_EQ(clock.real_time, c.real_time) << c.kind << " asked=" << c.asked;
        EXPECT_EQ(clock.line, c.line) << c.kind << " asked=" << c.asked;
    }
}

}  // namespace
}  // namespace mirtak
