// Ctrl-Z in the middle of a jog with the spindle on: the jog stops and the machine is released
// before the console stops; after fg the jog stays stopped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/piped_child.h"
#include "support/temp_folder.h"

namespace {

TEST(MirtakSimSuspend, AStopSignalReleasesTheMachineFirstAndTheJogStaysStopped) {
    mirtak::TempFolder dir;
    dir.write("cfg.ini", "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\n");
    const std::string log = (dir.path() / "port.log").string();
    // A 100 mm jog on the real clock (about a minute), spindle on, the manual motors-off switched
    // off: only the stop signal's release and the program's close can release the machine.
    std::vector<std::string> args = {MIRTAK_SIM_PATH,
                                     "--dir",
                                     dir.path().string(),
                                     "--port",
                                     "sim",
                                     "--real-time",
                                     "--port-log",
                                     log,
                                     "--set",
                                     "CheckBox10=1",
                                     "--set",
                                     "off_dv_ru=0",
                                     "--set",
                                     "TrackBar2=12",
                                     "click",
                                     "B_right"};
    mirtak::PipedChild child(args);
    ASSERT_TRUE(child.started());
    std::string line;
    ASSERT_TRUE(child.read_line(line));
    ::usleep(300'000);
    child.send(SIGTSTP);
    EXPECT_TRUE(child.wait_stopped());
    child.send(SIGCONT);
    // Long enough for the jog to show a few hundred more steps, had it carried on.
    ::usleep(300'000);
    child.send(SIGTERM);
    child.read_rest();
    child.wait();

    std::vector<std::string> writes;
    std::ifstream in(log);
    for (std::string time, kind, address, value; in >> time >> kind >> address >> value;) {
        if (kind == "W" && address == "20") {
            writes.push_back(value);
        }
    }
    // Steps with the spindle on, the release before the stop, nothing more of the jog, and the
    // release of the program's close.
    ASSERT_GE(writes.size(), 7u);
    EXPECT_NE(std::stoi(writes[writes.size() - 7], nullptr, 16) & 0x80, 0);
    EXPECT_EQ(std::vector<std::string>(writes.end() - 6, writes.end()),
              (std::vector<std::string>{"00", "70", "00", "00", "70", "00"}));
}

}  // namespace
