// The console ended by a signal while a long jog runs with the spindle on, as the operator's
// Ctrl-C, a closed terminal or a service manager end it: the jog stops, the program closes as it
// always does, and the port log ends with the motors-off bytes, spindle bit low.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/folder_entries.h"
#include "support/piped_child.h"
#include "support/port_log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Ended {
    int exit_code = -1;  // when it exited
    int signal = 0;      // when a signal ended it
    std::string out;
};

class MirtakSimSignalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.write("cfg.ini",
                   "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\ngab=1\n");
    }

    // Starts a 100 mm jog on the real clock (about a minute) with the spindle on and the manual
    // motors-off switched off, so that only the program's close can release the machine; sends
    // the signals once the console has started up. With `close_output` the reader of the
    // console's output goes away after its start-up lines instead, and the console writes again
    // once the jog is under way (the refusal of a click on a hidden tab).
    // `options` come before the settings.
    Ended jog_and_signal(const std::vector<int>& signals, bool close_output = false,
                         const std::vector<std::string>& options = {}) {
        const std::string log = (dir_.path() / "port.log").string();
        const std::string dir = dir_.path().string();
        std::vector<std::string> args = {MIRTAK_SIM_PATH, "--dir",       dir,          "--port",
                                         "sim",           "--real-time", "--port-log", log};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"--set", "CheckBox10=1", "--set", "off_dv_ru=0", "--set",
                                 "TrackBar2=12", "click", "B_right"});
        if (close_output) {
            args.insert(args.end(), {"wait", "300", "click", "Button9"});
        }
        mirtak::PipedChild child(args);
        if (!child.started()) {
            ADD_FAILURE() << "pipe or fork";
            return {};
        }
        Ended e;
        bool signalled = false;
        for (std::string line; child.read_line(line);) {
            e.out += line;
            if (close_output && e.out.find("port: ") != std::string::npos) {
                break;
            }
            // The first line comes once start-up is done; the jog is then under way at once.
            if (!signalled) {
                ::usleep(200'000);
                // Apart, or the kernel merges two pending signals of one kind into one.
                for (const int s : signals) {
                    child.send(s);
                    ::usleep(100'000);
                }
                signalled = true;
            }
        }
        child.close_output();
        const mirtak::ChildEnd end = child.wait();
        e.exit_code = end.exit_code;
        e.signal = end.signal;
        return e;
    }

    // The bytes written to the data register of $378, in order, from the port log.
    std::vector<std::string> data_writes() const {
        return mirtak::port_log_data_writes(dir_.read("port.log"));
    }

    mirtak::TempFolder dir_;
};

TEST_F(MirtakSimSignalTest, ASignalStopsTheJobAndTheProgramClosesWithTheMachineReleased) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const Ended e = jog_and_signal({signal});
        EXPECT_EQ(e.exit_code, 128 + signal) << e.out;
        // The jog stopped early, and the summary was still written and says so.
        EXPECT_NE(e.out.find("result: stopped by a signal\n"), std::string::npos) << e.out;
        EXPECT_NE(e.out.find("steps X="), std::string::npos) << e.out;
        EXPECT_EQ(e.out.find("\nX=100 "), std::string::npos) << e.out;

        const std::vector<std::string> writes = data_writes();
        ASSERT_GE(writes.size(), 3u) << "signal " << signal;
        const auto spindle_on = [](const std::string& v) {
            return (std::stoi(v, nullptr, 16) & 0x80) != 0;
        };
        EXPECT_TRUE(spindle_on(writes[writes.size() - 4])) << "signal " << signal;
        EXPECT_EQ(std::vector<std::string>(writes.end() - 3, writes.end()),
                  (std::vector<std::string>{"00", "70", "00"}))
            << "signal " << signal;
    }
}

TEST_F(MirtakSimSignalTest, OutputWhoseReaderHasGoneEndsTheProgramWithTheMachineReleased) {
    const Ended e = jog_and_signal({}, true);
    EXPECT_EQ(e.exit_code, 128 + SIGPIPE) << e.signal;
    const std::vector<std::string> writes = data_writes();
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(writes.end() - 3, writes.end()),
              (std::vector<std::string>{"00", "70", "00"}));
}

// Nothing can release the machine after SIGKILL, but the files the run was writing are not left
// half-written beside their targets: the older ones stay as they were, with no temporary file.
TEST_F(MirtakSimSignalTest, AKilledRunLeavesItsOlderFilesAndNoTemporaryOnes) {
    dir_.write("port.log", "old log\n");
    dir_.write("trace.png", "old picture\n");
    const std::vector<std::string> before = mirtak::folder_entries(dir_.path());
    const Ended e =
        jog_and_signal({SIGKILL}, false, {"--trace", (dir_.path() / "trace.png").string()});
    EXPECT_EQ(e.signal, SIGKILL) << e.out;
    EXPECT_EQ(mirtak::folder_entries(dir_.path()), before);
    EXPECT_EQ(dir_.read("port.log"), "old log\n");
    EXPECT_EQ(dir_.read("trace.png"), "old picture\n");
}

TEST_F(MirtakSimSignalTest, ASecondSignalEndsTheProgramAtOnce) {
    const Ended e = jog_and_signal({SIGTERM, SIGTERM});
    EXPECT_EQ(e.signal, SIGTERM) << e.out;
}

}  // namespace
