#include "job_readers/gcode_reader.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/platform_error.h"
#include "gcode_test_support.h"
#include "support/temp_folder.h"
#include "support/thread_count.h"

namespace mirtak {
namespace {

using testing_support::describe;
using testing_support::RecordingGcodeSink;

std::vector<std::string> described(const RecordingGcodeSink& sink) {
    std::vector<std::string> out;
    for (const auto& event : sink.events) {
        out.push_back(describe(event));
    }
    return out;
}

TEST(GcodeReader, ReadsAFileToItsEndAndTellsAMissingOne) {
    const TempFolder dir;
    const auto file = dir.write("part.nc", "G21 G90\r\nG0 X1 Y2\r\nM30\r\nG0 X5\r\n");
    RecordingGcodeSink sink;
    EXPECT_EQ(read_gcode_file(file, sink), ReadStatus::completed);
    EXPECT_EQ(described(sink), (std::vector<std::string>{"2 rapid 1 2 0", "3 end m30"}));
    RecordingGcodeSink none;
    EXPECT_EQ(read_gcode_file(dir.path() / "none.nc", none), ReadStatus::missing_file);
    EXPECT_TRUE(none.events.empty());
}

// The job checks the whole file before its first step: a file refused anywhere moves nothing.
TEST(GcodeReader, TheCheckPassFindsARefusalAnywhereAndTheMissingEnd) {
    const TempFolder dir;
    std::string program = "G0 X1\n";
    for (int i = 0; i < 5000; ++i) {
        program += "G1 X" + std::to_string(i % 50) + " F100\n";
    }
    const auto good = dir.write("good.nc", program + "M2\n");
    const auto unended = dir.write("unended.nc", program);
    const auto refused = dir.write("refused.nc", program + "G41 X1\nM2\n");

    EXPECT_TRUE(check_gcode_file(good).end.note.empty());
    const GcodeCheck check = check_gcode_file(unended);
    EXPECT_EQ(check.status, ReadStatus::completed);
    EXPECT_EQ(check.end.cause, GcodeEndCause::end_of_file);
    EXPECT_EQ(check.end.line, 5001U);
    EXPECT_FALSE(check.end.note.empty());
    EXPECT_EQ(check_gcode_file(dir.path() / "none.nc").status, ReadStatus::missing_file);
    try {
        check_gcode_file(refused);
        FAIL() << "the refused file passed its check";
    } catch (const GcodeError& e) {
        EXPECT_EQ(e.line(), 5002U);
        EXPECT_EQ(e.word(), "G41");
    }
}

TEST(GcodeReader, AStopRequestEndsThePassBeforeTheNextLine) {
    std::istringstream in("G0 X1\nG0 X2\nG41\n");
    RecordingGcodeSink sink;
    int asked = 0;
    EXPECT_EQ(read_gcode(in, sink, {}, [&] { return ++asked > 2; }), ReadStatus::stopped);
    EXPECT_EQ(described(sink), (std::vector<std::string>{"1 rapid 1 0 0", "2 rapid 2 0 0"}));
}

// A line no program holds is refused with its number once the line reader's limit is passed,
// without the rest of it being held.
TEST(GcodeReader, AnAbsurdlyLongLineIsRefusedWithItsNumber) {
    const TempFolder dir;
    const auto file =
        dir.write("long.nc", "G0 X1\n(" + std::string(10 * 1024 * 1024, 'x') + ")\nM2\n");
    RecordingGcodeSink sink;
    try {
        read_gcode_file(file, sink);
        FAIL() << "the long line was read";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Строка 2 "), std::string::npos) << e.what();
    }
    EXPECT_EQ(described(sink), (std::vector<std::string>{"1 rapid 1 0 0"}));
}

// A file's lines are split on a thread of its own, far ahead of the interpreter: however the pass
// ends, early in a long file, it ends there, with the moves before it and no thread left.
TEST(GcodeReader, APassEndedEarlyLeavesNoThreadRunning) {
    const TempFolder dir;
    std::string rest;
    for (int i = 0; i < 100'000; ++i) {
        rest += "G1 X" + std::to_string(i % 50) + "\n";
    }
    const struct {
        std::string name;
        std::string start;
        bool stopped;
        std::string error;
    } cases[] = {
        {"ended.nc", "G0 X1\nM30\n", false, ""},
        {"stopped.nc", "G0 X1\nG0 X2\n", true, ""},
        {"refused.nc", "G0 X1\nG41 X1\n", false, "строка 2, «G41»"},
        {"long.nc", "G0 X1\n(" + std::string(9 * 1024 * 1024, 'x') + ")\n", false, "Строка 2 "},
    };
    for (const auto& c : cases) {
        const auto file = dir.write(c.name, c.start + rest);
        RecordingGcodeSink sink;
        int asked = 0;
        std::size_t threads_reading = 0;  // the reader's among them
        const auto stop = [&] {
            threads_reading = std::max(threads_reading, thread_count());
            return c.stopped && ++asked > 1;
        };
        std::string error;
        try {
            EXPECT_EQ(read_gcode_file(file, sink, {}, stop),
                      c.stopped ? ReadStatus::stopped : ReadStatus::completed)
                << c.name;
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
        EXPECT_EQ(sink.events.size(), c.name == "ended.nc" ? 2U : 1U) << c.name;
        if (threads_reading > 0) {
            EXPECT_EQ(settled_thread_count(threads_reading - 1), threads_reading - 1) << c.name;
        }
    }
}

// A process that may start no more threads (its address space too full for a thread's stack)
// still reads a program, the caller splitting the lines itself: the same moves in the same order.
// The sanitizers' own mappings take no such limit.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(GcodeReader, AProcessThatMayStartNoThreadReadsTheSame) {
    const TempFolder dir;
    std::string program;
    for (int i = 0; i < 20'000; ++i) {
        program += "G1 X" + std::to_string(i % 50) + " F100\n";
    }
    const auto file = dir.write("part.nc", program + "M30\n");
    RecordingGcodeSink expected;
    ASSERT_EQ(read_gcode_file(file, expected), ReadStatus::completed);
    const std::vector<std::string> moves = described(expected);
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The stacks of threads gone before are kept for the next ones: threads that never end
        // take them first. Then room for the reader's blocks and the moves, not for a thread's
        // stack of megabytes.
        for (int k = 0; k < 16; ++k) {
            std::thread([] { ::pause(); }).detach();
        }
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        const rlim_t room = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (4 << 20);
        const rlimit limit{room, room};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(2);
        }
        char byte = 'n';
        try {
            RecordingGcodeSink sink;
            if (read_gcode_file(file, sink) == ReadStatus::completed && described(sink) == moves) {
                byte = 'y';
            }
        } catch (...) {
            byte = 'e';
        }
        (void)::write(result[1], &byte, 1);
        ::_exit(0);
    }
    ::close(result[1]);
    char byte = 0;
    const bool told = ::read(result[0], &byte, 1) == 1;
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(told);
    EXPECT_EQ(byte, 'y');
}
#endif

}  // namespace
}  // namespace mirtak
