#include "port/port_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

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

// In place and on the log's own thread alike, whatever buffer a line falls in.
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
    for (const PortLog::Writing writing :
         {PortLog::Writing::in_place, PortLog::Writing::own_thread}) {
        std::string written;
        int chunks = 0;
        std::set<std::thread::id> sink_threads;
        std::string expected;
        {
            PortLog log(
                [&](std::string_view lines) {
                    written.append(lines);
                    ++chunks;
                    sink_threads.insert(std::this_thread::get_id());
                },
                writing);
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
        EXPECT_EQ(sink_threads.size(), 1u);
        EXPECT_EQ(sink_threads.count(std::this_thread::get_id()),
                  writing == PortLog::Writing::in_place ? 1u : 0u);
    }
}

// On its own thread, a sink that is held up (a slow disk) does not hold up the thread adding the
// lines while the log has room, and loses nothing; lines asked for from another thread are handed
// on with the next line added.
TEST(PortLogTest, OnItsOwnThreadASlowSinkHoldsNothingUpAndGetsEveryLine) {
    std::mutex m;
    std::condition_variable cv;
    bool sink_may_go = false;
    std::string written;
    std::string expected;
    {
        PortLog log(
            [&](std::string_view lines) {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return sink_may_go; });
                written.append(lines);
                cv.notify_all();
            },
            PortLog::Writing::own_thread);
        // Two buffers' worth, with the sink held up.
        std::int64_t ns = 5'000'000'000;
        for (int i = 0; i < 30000; ++i, ns += 1300) {
            const PortAccess access{true, 0x78, static_cast<std::uint8_t>(i), true};
            log.add(ns, access);
            expected += printf_line(ns, access);
        }
        {
            const std::lock_guard<std::mutex> lock(m);
            sink_may_go = true;
        }
        cv.notify_all();
        // What is buffered now reaches the sink once asked for and one more line is added.
        std::thread([&log] { log.ask_for_flush(); }).join();
        const PortAccess last{false, 0x79, 0x7F, true};
        log.add(ns, last);
        std::unique_lock<std::mutex> lock(m);
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10),
                                [&] { return written.size() == expected.size(); }));
        expected += printf_line(ns, last);
    }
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
