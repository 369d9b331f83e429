// Ctrl-Z (SIGTSTP) in the middle of a motion with the spindle on: the motion stops and the machine
// is released before the console stops; after fg (SIGCONT) the motion stays stopped, and a job
// ends without another step or spindle byte.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "support/dxf_text.h"
#include "support/piped_child.h"
#include "support/port_log.h"
#include "support/temp_folder.h"

namespace {

struct Suspended {
    bool stopped = false;  // the console stopped itself on the SIGTSTP
    int exit_code = -1;    // when it exited
    std::string out;
    std::vector<std::string> writes;  // the data bytes of its port log, in order
};

// Runs the console on the real clock with a port log and `actions`, sends SIGTSTP a moment after
// it has started up and SIGCONT once it has stopped, then `after` (0: nothing more) a little later,
// and waits for it to end.
Suspended suspend_and_continue(const mirtak::TempFolder& dir,
                               const std::vector<std::string>& actions, int after) {
    const std::string log = (dir.path() / "port.log").string();
    std::vector<std::string> args = {MIRTAK_SIM_PATH, "--dir",       dir.path().string(), "--port",
                                     "sim",           "--real-time", "--port-log",        log};
    args.insert(args.end(), actions.begin(), actions.end());
    Suspended s;
    mirtak::PipedChild child(args);
    if (!child.started()) {
        ADD_FAILURE() << "pipe or fork";
        return s;
    }
    // The port line comes once start-up is done; the actions then start at once.
    bool started = false;
    for (std::string line; !started && child.read_line(line);) {
        s.out += line;
        started = line.starts_with("port: ");
    }
    if (started) {
        ::usleep(300'000);
        child.send(SIGTSTP);
        s.stopped = child.wait_stopped();
        child.send(SIGCONT);
        // Long enough for the motion to show a few hundred more steps, had it carried on.
        ::usleep(300'000);
        if (after != 0) {
            child.send(after);
        }
    }
    s.out += child.read_rest();
    s.exit_code = child.wait().exit_code;
    s.writes = mirtak::port_log_data_writes(dir.read("port.log"));
    return s;
}

bool spindle_on(const std::string& value) {
    return (std::stoi(value, nullptr, 16) & 0x80) != 0;
}

const std::string kCfg = "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\n";

TEST(MirtakSimSuspend, AStopSignalReleasesTheMachineFirstAndTheJogStaysStopped) {
    mirtak::TempFolder dir;
    dir.write("cfg.ini", kCfg);
    // A 100 mm jog (about a minute), spindle on, the manual motors-off switched off: only the
    // stop signal's release and the program's close can release the machine.
    const Suspended s = suspend_and_continue(dir,
                                             {"--set", "CheckBox10=1", "--set", "off_dv_ru=0",
                                              "--set", "TrackBar2=12", "click", "B_right"},
                                             SIGTERM);
    EXPECT_TRUE(s.stopped);
    // Steps with the spindle on, the release before the stop, nothing more of the jog, and the
    // release of the program's close.
    ASSERT_GE(s.writes.size(), 7u);
    EXPECT_TRUE(spindle_on(s.writes[s.writes.size() - 7]));
    EXPECT_EQ(std::vector<std::string>(s.writes.end() - 6, s.writes.end()),
              (std::vector<std::string>{"00", "70", "00", "00", "70", "00"}));
}

// Each kind of job, suspended with its tool below the travel height and the spindle on (by hand
// or by height): from the release before the stop to the end of the log only release bytes are
// written, so neither the job's closing lift nor its return moves anything or switches the
// spindle on again, and the console says how the job ended.
TEST(MirtakSimSuspend, AJobSuspendedAndContinuedMovesNoMoreAndLeavesTheSpindleOff) {
    struct Case {
        std::string name;
        std::string file;  // .dxf on the DXF tab, else on the Gerber tab
        std::string text;
        std::vector<std::string> settings;
        std::string button;
    };
    using mirtak::dxf_lines;
    // The tool goes down at once and stays down for half a minute or more.
    const std::vector<Case> cases = {
        {"drawing",
         "job.dxf",
         dxf_lines(mirtak::dxf_line("0", "0", "50", "0")),
         {"--set", "Programs=0", "--set", "CheckBox10=1"},
         "B_risov"},
        {"3D drawing",
         "job.dxf",
         dxf_lines("  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n50\n 21\n0\n 31\n-10\n"),
         {"--set", "Programs=0", "--set", "CB_3d_dxf=1", "--set", "CheckBox10=1"},
         "B_risov"},
        {"DXF drilling",
         "job.dxf",
         dxf_lines(mirtak::dxf_point("0", "0")),
         {"--set", "Programs=1", "--set", "CheckBox11=1"},
         "B_drill"},
        {"Gerber",
         "job.gbr",
         "G54D10*\nX5000Y0D01*\n",
         {"--set", "Programs=0", "--set", "CheckBox10=1"},
         "B_risov"},
        {"drill file",
         "job.drl",
         "T1\nX000000Y000000\n",
         {"--set", "Programs=1", "--set", "CheckBox11=1"},
         "B_drill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mirtak::TempFolder dir;
        dir.write("cfg.ini", kCfg);
        const std::string path = dir.write(c.file, c.text).string();
        const bool dxf = c.file.ends_with(".dxf");
        std::vector<std::string> actions = {"--set", "PageControl1=1", "--set", "e_glubs=30",
                                            "--set", "e_sped_dow=1",   "--set", "e_sped_up=20",
                                            "--set", "e_sped=1"};
        actions.insert(actions.end(), c.settings.begin(), c.settings.end());
        if (dxf) {
            actions.insert(actions.end(), {"--set", "name_files=" + path});
        } else {
            actions.insert(actions.end(), {"--set", "PageControl2=1", "--set", "Edit15=" + path});
        }
        actions.insert(actions.end(), {"click", c.button});
        const Suspended s = suspend_and_continue(dir, actions, 0);
        EXPECT_TRUE(s.stopped);
        EXPECT_EQ(s.exit_code, 0) << s.out;
        EXPECT_NE(s.out.find("\nresult: stopped by SIGTSTP (Ctrl-Z)\n"), std::string::npos)
            << s.out;
        // The suspension's release: the first release after a byte with the spindle on, once
        // start-up's port detection has written its test bytes (the last of them AA).
        const std::vector<std::string> release = {"00", "70", "00"};
        const auto started = std::find(s.writes.rbegin(), s.writes.rend(), "AA").base();
        const auto on = std::find_if(started, s.writes.end(), spindle_on);
        ASSERT_NE(on, s.writes.end()) << "the spindle ran";
        const auto released = std::search(on, s.writes.end(), release.begin(), release.end());
        ASSERT_NE(released, s.writes.end());
        EXPECT_TRUE(std::all_of(released, s.writes.end(), [](const std::string& v) {
            return v == "00" || v == "70";
        })) << "a byte after the suspension's release moves a motor or switches the spindle";
    }
}

}  // namespace
