#include "port/port_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace mirtak {
namespace {

// The line as the log has always written it.
std::string printf_line(std::int64_t ns, const PortAccess& a) {
    char line[64];
    const int n =
        std::snprintf(line, sizeof line, "%lld %c %02X %02X\n", static_cast<long long>(ns),
                      a.write ? 'W' : 'R', a.address, a.value);
    return std::string(line, static_cast<std::size_t>(n));
}

TEST(PortLogTest, LinesKeepTheirTextAcrossBufferBoundaries) {
    const struct {
        std::int64_t ns;
        PortAccess access;
    } cases[] = {
        {0, {true, 0x10, 0x00, true}},
        {1000, {false, 0x11, 0xFF, true}},
        {9, {true, 0x20, 0x0A, false}},
        {1086315659000, {true, 0xA0, 0x7B, true}},
        // Over the rounds these cross the first second and the tenth (the seconds gain a digit).
        {1'000'020'000, {false, 0x12, 0x3C, true}},
        {10'000'020'000, {true, 0x10, 0x01, true}},
        {std::numeric_limits<std::int64_t>::max(), {false, 0x01, 0xF0, true}},
        {-5, {true, 0xFF, 0x80, true}},
    };
    std::string written;
    int chunks = 0;
    std::string expected;
    {
        PortLog log([&](std::string_view lines) {
            written.append(lines);
            ++chunks;
        });
        // Enough lines to fill the buffer several times, every case at every offset.
        for (int round = 0; round < 40000; ++round) {
            for (const auto& c : cases) {
                log.add(c.ns - round, c.access);
                expected += printf_line(c.ns - round, c.access);
            }
        }
    }
    EXPECT_GT(chunks, 3);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

// As a run makes them: many lines a microsecond or so apart, over the first second and the tenth.
TEST(PortLogTest, CloseLinesKeepTheirTextAsTheTimeRuns) {
    for (const std::int64_t start : {std::int64_t{999'000'000}, std::int64_t{9'999'000'000}}) {
        std::string written;
        std::string expected;
        {
            PortLog log([&](std::string_view lines) { written.append(lines); });
            for (std::int64_t i = 0; i < 3000; ++i) {
                const std::int64_t ns = start + i * 700 + i % 3;
                const PortAccess access{i % 2 == 0, 0x10, static_cast<std::uint8_t>(i), true};
                log.add(ns, access);
                expected += printf_line(ns, access);
            }
        }
        EXPECT_TRUE(written == expected) << "from " << start;
    }
}

TEST(PortLogTest, FlushHandsOnTheBufferedLinesAtOnce) {
    std::string written;
    PortLog log([&](std::string_view lines) { written.append(lines); });
    log.add(2000, {true, 0x10, 0x55, true});
    EXPECT_EQ(written, "");
    log.flush();
    EXPECT_EQ(written, "2000 W 10 55\n");
    log.flush();
    EXPECT_EQ(written, "2000 W 10 55\n");
}

}  // namespace
}  // namespace mirtak
