// The console run as a process: its output lines, its exit codes, its port log and the files it
// writes. What it says after plain actions is checked by the rows of tests/golden/summaries.txt.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "port/lpt_constants.h"
#include "port/simulated_machine.h"
#include "support/comma_locale.h"
#include "support/dxf_text.h"
#include "support/port_log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mirtak::all_of_class;
using mirtak::port_log_data_writes;

struct SimRun {
    int exit_code = -1;
    std::vector<std::string> out;
    std::string err;

    bool has(const std::string& line) const {
        for (const std::string& l : out) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
    // The line `back` places before the end (0: the last line).
    std::string from_end(std::size_t back) const {
        return out.size() > back ? out[out.size() - 1 - back] : std::string{};
    }
};

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
    }
    return lines;
}

// "elapsed=<digits>.<3 digits> ms"
bool is_elapsed_line(const std::string& l) {
    const std::string head = "elapsed=";
    const std::string tail = " ms";
    if (l.rfind(head, 0) != 0 || l.size() < head.size() + tail.size() + 5 ||
        l.compare(l.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const std::string number = l.substr(head.size(), l.size() - head.size() - tail.size());
    const auto dot = number.find('.');
    return dot != std::string::npos && all_of_class(number.substr(0, dot), "0123456789") &&
           number.size() - dot - 1 == 3 && all_of_class(number.substr(dot + 1), "0123456789");
}

// "W x H" from a PNG file's header, empty when it is no PNG.
std::string png_size(const std::string& image) {
    if (image.size() < 24 || image.substr(1, 3) != "PNG") {
        return {};
    }
    const auto be32 = [&image](std::size_t at) {
        return (static_cast<unsigned char>(image[at]) << 24) |
               (static_cast<unsigned char>(image[at + 1]) << 16) |
               (static_cast<unsigned char>(image[at + 2]) << 8) |
               static_cast<unsigned char>(image[at + 3]);
    };
    return std::to_string(be32(16)) + " x " + std::to_string(be32(20));
}

class MirtakSimTest : public ::testing::Test {
  protected:
    void SetUp() override { write_cfg(""); }

    // cfg.ini with 400 steps per mm and a 150 x 150 x 50 mm table, plus `extra` lines.
    void write_cfg(const std::string& extra) {
        dir_.write(
            "cfg.ini",
            "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\ngab=1\n" + extra);
    }

    // `shell` comes first on the shell's command line (for example a file size limit).
    SimRun run(const std::vector<std::string>& args, const std::string& shell = "") {
        std::string cmd = shell + "LC_ALL=" + locale_ + " " + quoted(MIRTAK_SIM_PATH) + " --dir " +
                          quoted(dir_.path().string());
        for (const std::string& a : args) {
            cmd += " " + quoted(a);
        }
        const fs::path err = dir_.path() / "stderr.txt";
        cmd += " 2>" + quoted(err.string());
        SimRun r;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        if (pipe == nullptr) {
            return r;
        }
        std::string text;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = lines_of(text);
        r.err = dir_.read("stderr.txt");
        return r;
    }

    mirtak::TempFolder dir_;
    std::string locale_ = "C";
};

TEST_F(MirtakSimTest, JogEndsWithStatusStepsAndElapsedLinesAndLogsEveryAccess) {
    const fs::path log = dir_.path() / "port.log";
    const SimRun r = run(
        {"--port", "sim", "--port-log", log.string(), "--set", "TrackBar2=7", "click", "B_right"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.front(), "clock: virtual");
    EXPECT_TRUE(r.has("port: sim"));
    EXPECT_EQ(r.from_end(3), "result: finished");
    EXPECT_EQ(r.from_end(2), "X=2.5 Y=0 Z=0 switches: none");
    EXPECT_EQ(r.from_end(1), "steps X=1000 Y=0 Z=0 faults=0");
    EXPECT_TRUE(is_elapsed_line(r.from_end(0))) << r.from_end(0);

    const std::string text = dir_.read("port.log");
    const std::vector<std::string> entries = lines_of(text);
    ASSERT_FALSE(entries.empty());
    long long last_time = 0;
    for (const std::string& line : entries) {
        mirtak::PortLogEntry e;
        ASSERT_TRUE(mirtak::parse_port_log_entry(line, e)) << line;
        EXPECT_GE(e.time_ns, last_time);
        last_time = e.time_ns;
    }
    const std::vector<std::string> data_writes = port_log_data_writes(text);
    // Both port detections are there: the port object's, as it is built, and start-up's.
    EXPECT_EQ(std::count(data_writes.begin(), data_writes.end(), "55"), 2);
    // After the port detection's test bytes: the first half-step of X (pattern 3 latched by
    // line 4), ..., and the motors released at the end.
    const auto first_latch = std::find(data_writes.begin(), data_writes.end(), "13");
    ASSERT_NE(first_latch, data_writes.end());
    ASSERT_NE(first_latch, data_writes.begin());
    ASSERT_LT(first_latch + 1, data_writes.end());
    EXPECT_EQ(*(first_latch - 1), "03");
    EXPECT_EQ(*(first_latch + 1), "03");
    const auto x_latch = [](const std::string& v) {
        return (std::stoi(v, nullptr, 16) & 0x70) == 0x10;
    };
    EXPECT_EQ(std::count_if(first_latch, data_writes.end(), x_latch), 1000);
    EXPECT_EQ(std::vector<std::string>(data_writes.end() - 3, data_writes.end()),
              (std::vector<std::string>{"00", "70", "00"}));
}

// The last lines are read by scripts: their numbers keep '.' in a locale whose decimal separator
// is a comma, where the machine's own edits are read with the comma.
TEST_F(MirtakSimTest, TheLastLinesReadTheSameInADecimalCommaLocale) {
    dir_.write("job.dxf", mirtak::dxf_lines(mirtak::dxf_line("0", "0", "10", "0") +
                                            mirtak::dxf_line("10", "0", "13", "4")));
    const std::vector<std::string> estimate = {
        "--estimate", "--set",      "PageControl1=1",
        "--set",      "Programs=0", "--set",
        "e_pero=1",   "--set",      "name_files=" + (dir_.path() / "job.dxf").string(),
        "click",      "B_risov"};
    const SimRun in_c = run(estimate);
    locale_ = mirtak::kCommaLocale;
    const SimRun in_comma = run(estimate);
    const SimRun jog = run({"--port", "sim", "--set", "TrackBar2=7", "click", "B_right"});
    ASSERT_EQ(in_c.exit_code, 0) << in_c.err;
    ASSERT_EQ(in_comma.exit_code, 0) << in_comma.err;
    ASSERT_EQ(jog.exit_code, 0) << jog.err;
    EXPECT_EQ(in_comma.from_end(0), in_c.from_end(0));
    EXPECT_NE(in_c.from_end(0).find("work_mm=15.000"), std::string::npos) << in_c.from_end(0);
    EXPECT_TRUE(is_elapsed_line(jog.from_end(0))) << jog.from_end(0);
}

// A session whose cfg.ini is missing moves nothing and exits with 1, so that a script sees it.
TEST_F(MirtakSimTest, WithoutCfgIniNothingMovesAndTheRunFails) {
    fs::remove(dir_.path() / "cfg.ini");
    const SimRun r = run({"--set", "TrackBar2=7", "click", "B_right"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(r.has("message: Фай конфигурации отсутствует"));
    EXPECT_EQ(r.from_end(3),
              "result: nothing could move, cfg.ini was not read (see the message line above)");
    EXPECT_EQ(r.from_end(1), "steps X=0 Y=0 Z=0 faults=0");
}

TEST_F(MirtakSimTest, StopArrivesWhileTheJogRuns) {
    const SimRun r =
        run({"--set", "TrackBar2=12", "click", "B_right", "wait", "100", "click", "B_stop"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string steps = r.from_end(1);
    const std::string head = "steps X=";
    const std::string tail = " Y=0 Z=0 faults=0";
    EXPECT_EQ(r.from_end(3), "result: stopped by STOP or a \"no\" answer");
    ASSERT_EQ(steps.rfind(head, 0), 0u) << steps;
    ASSERT_GT(steps.size(), head.size() + tail.size()) << steps;
    ASSERT_EQ(steps.substr(steps.size() - tail.size()), tail) << steps;
    const long long x = std::stoll(steps.substr(head.size()));
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 40000);
}

// The G-code line of the manual tab, clicked into and run with Enter: the block's move, a stop
// by Esc that leaves the spindle low on the port, a refused block that writes no step, and Enter
// that reaches the line only where it has the focus.
TEST_F(MirtakSimTest, ABlockTypedIntoTheGcodeLineRunsWithEnter) {
    struct Case {
        const char* name;
        std::vector<std::string> actions;
        int exit_code;
        std::string result;
        bool moved_x;  // some X steps, fewer than the 20000 of X 50
        std::string position;
    };
    const std::vector<Case> cases = {
        {"the block",
         {"--set", "E_gcode_line=G1 X2 Y1 F120", "click", "E_gcode_line", "key", "Enter"},
         0,
         "result: finished",
         false,
         "X=2 Y=1 Z=0 switches: none"},
        {"Esc",
         {"--set", "E_gcode_line=M3 G1 X50 F600", "click", "E_gcode_line", "key", "Enter", "wait",
          "1000", "key", "Esc"},
         0,
         "result: stopped by STOP or a \"no\" answer",
         true,
         ""},
        {"refused",
         {"--set", "E_gcode_line=G1 X10", "click", "E_gcode_line", "key", "Enter"},
         1,
         "result: ended by an error (see the error line above)",
         false,
         "X=0 Y=0 Z=0 switches: none"},
        {"no focus",
         {"--set", "E_gcode_line=G0 X5", "key", "Enter"},
         0,
         "result: finished",
         false,
         "X=0 Y=0 Z=0 switches: none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = dir_.path() / "port.log";
        std::vector<std::string> args = {"--port", "sim", "--port-log", log.string()};
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        const SimRun r = run(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_EQ(r.from_end(3), c.result);
        if (!c.position.empty()) {
            EXPECT_EQ(r.from_end(2), c.position);
        }
        const std::vector<std::string> writes = port_log_data_writes(dir_.read("port.log"));
        const auto x_latch = [](const std::string& v) {
            return (std::stoi(v, nullptr, 16) & 0x70) == 0x10;
        };
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(std::stoi(writes.back(), nullptr, 16) & 0x80, 0) << "the spindle left low";
        if (!c.moved_x) {
            continue;
        }
        const auto steps = std::count_if(writes.begin(), writes.end(), x_latch);
        EXPECT_GT(steps, 0);
        EXPECT_LT(steps, 20000);
        const auto first_step = std::find_if(writes.begin(), writes.end(), x_latch);
        EXPECT_TRUE(std::any_of(first_step, writes.end(), [](const std::string& v) {
            return (std::stoi(v, nullptr, 16) & 0x80) != 0;
        })) << "the spindle turned while it moved";
    }
    const SimRun refused = run({"--set", "PageControl1=1", "click", "E_gcode_line"});
    EXPECT_TRUE(refused.has("refused: E_gcode_line"));
}

// An error box makes the exit code 1, so that a script sees it.
TEST_F(MirtakSimTest, MessagesErrorsQuestionsAndRefusals) {
    dir_.write("cfg.ini", "[SOME]\nx_gab=10\ny_gab=10\ngab=1\n");
    const SimRun r = run({"--set", "Edit9=11", "--set", "Edit13=abc", "click", "Button8", "click",
                          "BitBtn1", "click", "B_risov", "answer", "no"});
    ASSERT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.from_end(3), "result: ended by an error (see the error line above)");
    EXPECT_TRUE(r.has("question: Выход за пределы, продолжить?"));
    EXPECT_TRUE(r.has("refused: B_risov"));
    bool error_line = false;
    for (const std::string& l : r.out) {
        error_line = error_line || l.rfind("error: ", 0) == 0;
    }
    EXPECT_TRUE(error_line);
    const std::string status = r.from_end(2);
    const std::string tail = " Y=0 Z=0 switches: max";
    ASSERT_EQ(status.rfind("X=", 0), 0u) << status;
    ASSERT_GT(status.size(), 2 + tail.size()) << status;
    ASSERT_EQ(status.substr(status.size() - tail.size()), tail) << status;
    const std::string x = status.substr(2, status.size() - 2 - tail.size());
    ASSERT_TRUE(all_of_class(x, "0123456789.")) << status;
    EXPECT_GT(std::stod(x), 10);
    EXPECT_LT(std::stod(x), 11);
}

TEST_F(MirtakSimTest, PortPanelByteAndTrace) {
    const fs::path log = dir_.path() / "port.log";
    const fs::path png = dir_.path() / "trace.png";
    const SimRun r =
        run({"--port-log", log.string(), "--trace", png.string(), "--set", "PageControl1=2",
             "--set", "CheckBox1=1", "--set", "CheckBox8=1", "click", "Button4", "wait", "600"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.from_end(3).rfind("picture: " + png.string() + " (red: ", 0), 0u) << r.from_end(3);
    const std::string entries = dir_.read("port.log");
    EXPECT_NE(entries.find(" W 20 81\n"), std::string::npos);
    EXPECT_NE(entries.find(" R 20 81\n"), std::string::npos);  // the poll read it back
    EXPECT_EQ(png_size(dir_.read("trace.png")), "2000 x 2000");
}

TEST_F(MirtakSimTest, PreviewPictureAfterTheActions) {
    const fs::path png = dir_.path() / "preview.png";
    const std::string drawing =
        dir_.write("a.dxf", "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n30\n 21\n20\n  0\nEOF\n")
            .string();
    const SimRun r = run({"--port", "sim", "--preview", png.string(), "--set", "PageControl1=1",
                          "--set", "OpenFile=" + drawing, "click", "change_name"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& line : r.out) {
        EXPECT_NE(line.rfind("message:", 0), 0u) << line;
    }
    EXPECT_EQ(png_size(dir_.read("preview.png")), "300 x 200");

    const SimRun none = run({"--preview", png.string(), "click", "B_right"});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.err.find("no picture was drawn"), std::string::npos) << none.err;
}

TEST_F(MirtakSimTest, BadCommandLinesExitWithTwoBeforeAnythingRuns) {
    const fs::path log = dir_.path() / "port.log";
    const std::vector<std::vector<std::string>> cases = {
        {"click", "NoSuchButton"},
        {"--set", "CheckBox18=2", "click", "B_right"},
        {"--set", "TrackBar2=x", "click", "B_right"},
        {"--set", "TrackBar2=13"},
        {"--set", "Label5=1"},
        {"--set", "PageControl1=4"},
        {"click", "Label5"},
        {"--port", "serial"},
        {"--frobnicate"},
        {"--real-time=1", "click", "B_right"},
        {"click", "B_right", "--set"},
        {"--set"},
        {"key", "66"},
        {"key", "Return"},
        {"answer", "maybe"},
        {"wait", "-1"},
        {"jump", "B_right"},
        {"--sim-switches", "1,2,3"},
        {"--sim-motor", "10,500"},
        {"--sim-motor", "W=10,500,60"},
        {"--sim-motor", "0,500,60"},
        {"--sim-motor", "10,500,5"},
        {"--set", "CheckBox10=1", "--set", "ComboBox1=15"},
        {"--base", "0xE010", "click", "B_right"},
        {"--port", "direct", "--base", "0x60", "click", "B_right"},
        // The simulated machine answers at $378 alone: the port list will hold one item.
        {"--port", "sim", "--set", "CheckBox10=1", "--set", "ComboBox1=2", "click", "B_right"},
        {"--port", "sim", "--set", "ComboBox1=0", "--set", "ComboBox1=1"},
        {"--dir", (dir_.path() / "no such folder").string()},
        {"--dir", (dir_.path() / "cfg.ini").string()},
    };
    for (std::vector<std::string> args : cases) {
        args.insert(args.begin(), {"--port-log", log.string()});
        const SimRun r = run(args);
        EXPECT_EQ(r.exit_code, 2) << args.back();
        EXPECT_FALSE(r.err.empty()) << args.back();
        EXPECT_TRUE(r.out.empty()) << args.back();
        EXPECT_FALSE(fs::exists(log)) << args.back();
    }
}

TEST_F(MirtakSimTest, HelpAndVersionPrintAndExitWithZero) {
    for (const char* option : {"--help", "-h"}) {
        const SimRun r = run({option});
        EXPECT_EQ(r.exit_code, 0) << option;
        ASSERT_FALSE(r.out.empty()) << option;
        EXPECT_EQ(r.out.front().rfind("usage: mirtak-sim", 0), 0u) << option;
        EXPECT_TRUE(r.err.empty()) << option;
    }
    const SimRun r = run({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.out.front().rfind("mirtak-sim ", 0), 0u) << r.out.front();
}

// A file that cannot be written in full (here a file size limit stands for a full disk) makes
// the exit code 1 and leaves the older file as it was, with no temporary file beside it.
TEST_F(MirtakSimTest, AFailedWriteOfTheLogOrThePictureExitsWithOne) {
    const std::string limit = "trap '' XFSZ; ulimit -f 16; ";
    const fs::path log = dir_.path() / "port.log";
    const fs::path png = dir_.path() / "trace.png";
    const std::vector<std::vector<std::string>> cases = {
        {"--port-log", log.string(), "--set", "TrackBar2=7", "click", "B_right"},
        {"--trace", png.string(), "--set", "TrackBar2=7", "click", "B_right"},
    };
    for (const std::vector<std::string>& args : cases) {
        const fs::path& file = args[0] == "--trace" ? png : log;
        dir_.write(file.filename(), "old\n");
        const SimRun r = run(args, limit);
        EXPECT_EQ(r.exit_code, 1) << args[0];
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        const std::string kept = dir_.read(file.filename());
        EXPECT_TRUE(kept == "old\n") << args[0] << ": " << kept.size() << " bytes";
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << entry.path();
        }
    }
}

// A log or picture named through a link, or a device such as /dev/null, is written into what the
// name leads to: renaming a finished file over the name would replace the link, or the device
// node itself (as root even in /dev).
TEST_F(MirtakSimTest, ALogOrPictureIsWrittenWhereItsNameLeads) {
    struct Case {
        std::string option;
        std::string leads_to;  // the link's target, in the test's folder when relative
        int exit_code;
    };
    const Case cases[] = {
        {"--port-log", "real.log", 0},  {"--trace", "real.png", 0},
        {"--port-log", "/dev/null", 0}, {"--trace", "/dev/null", 0},
        {"--port-log", "/dev/full", 1},
    };
    for (const Case& c : cases) {
        const fs::path link = dir_.path() / "link";
        fs::remove(link);
        fs::create_symlink(c.leads_to, link);
        if (c.leads_to.front() != '/') {
            dir_.write(c.leads_to, "old\n");
        }
        const SimRun r = run({c.option, link.string(), "--set", "TrackBar2=7", "click", "B_right"});
        const std::string label = c.option + " " + c.leads_to;
        EXPECT_EQ(r.exit_code, c.exit_code) << label << "\n" << r.err;
        EXPECT_TRUE(fs::is_symlink(link)) << label;
        if (c.leads_to.front() != '/') {
            const std::string written = dir_.read(c.leads_to);
            if (c.option == "--trace") {
                EXPECT_FALSE(png_size(written).empty()) << label;
            } else {
                EXPECT_FALSE(port_log_data_writes(written).empty()) << label;
            }
        }
    }
    // A pipe that nobody reads would hold the console before it starts: refused at once.
    const fs::path pipe = dir_.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const SimRun r = run({"--port-log", pipe.string(), "click", "B_right"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("cannot write the port log"), std::string::npos) << r.err;
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

// --import takes a board's current drill file with its layer, as the window's offer does, and the
// drill run then drills on the pads, the board's lower-left corner (140 − 0.125, −104 − 0.8) at
// 0,0.
TEST_F(MirtakSimTest, ImportTakesACurrentBoardAndItsDrillRunDrillsOnThePads) {
    dir_.write("board-F_Cu.gbr",
               "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.250000*%\n%ADD13C,1.600000*%\nD10*\n"
               "X140000000Y-100000000D02*\nX150000000Y-100000000D01*\nD13*\n"
               "X146075000Y-99270000D03*\nX152000000Y-104000000D03*\nM02*\n");
    const fs::path drill = dir_.write(
        "board.drl", "M48\nMETRIC\nT1C0.800\n%\nT1\nX152.0Y-104.0\nX146.075Y-99.27\nM30\n");
    const SimRun r = run({"--import", "--set", "PageControl1=1", "--set", "PageControl2=1", "--set",
                          "Programs=1", "--set", "CB_vozvrat=0", "--set",
                          "Edit15=" + drill.string(), "click", "B_drill"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.has("message: Файл преобразован.")) << r.err;
    const fs::path imported = dir_.path() / "imported";
    EXPECT_TRUE(r.has("записан " + (imported / "board.drl").string() + " (сверловка) из " +
                      drill.string()));
    EXPECT_TRUE(fs::exists(imported / "board-F_Cu.gbr"));
    EXPECT_EQ(r.from_end(2), "X=6.2 Y=5.53 Z=1 switches: none");
    // Y only onwards, 0.8 then 5.53: no backlash taken up on the way.
    EXPECT_NE(r.from_end(1).find(" Y=2212 "), std::string::npos) << r.from_end(1);
}

// --import asks for a drill format that the board's pads do not prove, as the window does, and
// the script's answers answer it in order: the first reading declined, the second taken. With no
// answer left the import is refused with its figures and the run fails.
TEST_F(MirtakSimTest, ImportAsksForADrillFormatThePadsDoNotProve) {
    dir_.write("board-F_Cu.gbr",
               "%FSLAX24Y24*%\n%MOIN*%\n%ADD10R,4.0000X4.0000*%\nD10*\nX0Y0D03*\nM02*\n");
    const fs::path drill =
        dir_.write("board.drl", "%\nM48\nM72\nT01C0.0320\n%\nT01\nX005Y003\nX0125Y003\nM30\n");
    const std::vector<std::string> import{
        "--import",       "--set", "PageControl1=1",          "--set",
        "PageControl2=1", "--set", "Edit15=" + drill.string()};
    std::vector<std::string> answered = import;
    answered.insert(answered.end(), {"answer", "no", "answer", "yes"});
    const SimRun r = run(answered);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.has("question: board.drl: формат сверловки не указан."));
    EXPECT_TRUE(r.has("Принять дюйм 2.4 LZ (100 % отверстий на площадках)?"));
    EXPECT_TRUE(r.has("Принять дюйм 2.4 TZ (100 % отверстий на площадках)?"));
    EXPECT_TRUE(r.has("message: Файл преобразован."));
    EXPECT_TRUE(
        r.has("board.drl: формат сверловки задан: принят дюйм 2.4 TZ, 100 % отверстий на "
              "площадках"));
    EXPECT_TRUE(fs::exists(dir_.path() / "imported" / "board.drl"));

    fs::remove_all(dir_.path() / "imported");
    const SimRun refused = run(import);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(
        refused.has("error: board.drl: формат сверловки не указан, и два прочтения почти "
                    "равны: дюйм 2.4 LZ — 100 %, дюйм 2.4 TZ — 100 % отверстий на "
                    "площадках; укажите формат (mirtak-import --drill-format)"))
        << refused.err;
    EXPECT_FALSE(fs::exists(dir_.path() / "imported"));
}

// A job that meets a limit switch ends there: the console tells the switch and the line, says so
// in its result and exits with 1; the motors are released before the program's own release at
// close though off_drv is off, the tool raised first where the common switch leaves Z free.
TEST_F(MirtakSimTest, AJobThatMeetsALimitSwitchEndsThereReleasedAndExitsWithOne) {
    struct Case {
        std::string name;
        std::string switches;  // --sim-switches
        std::string tripped;   // the switch's name
        std::string file;
        std::vector<std::string> settings;
        std::string result;
        std::string status;
        int last_latch;  // the latch line of the last step: 0x10 X, 0x40 Z
    };
    const std::string relief =
        mirtak::dxf_lines("  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n10\n 21\n0\n 31\n-5\n");
    const std::vector<Case> cases = {
        {"drawing into max",
         ",,,20",
         "max",
         mirtak::dxf_lines(mirtak::dxf_line("0", "0", "50", "0") +
                           mirtak::dxf_line("50", "0", "50", "50")),
         {},
         "result: stopped by the limit switch max at line 6",
         "X=20 Y=0 Z=0 switches: max",
         0x10},
        {"3D into kZ",
         ",,-2,",
         "kZ",
         relief,
         {"--set", "CB_3d_dxf=1"},
         "result: stopped by the limit switch kZ at line 6",
         "X=4.005 Y=0 Z=1 switches: none",
         0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = dir_.path() / "port.log";
        const fs::path job = dir_.write("job.dxf", c.file);
        std::vector<std::string> args = {"--port-log",     log.string(),
                                         "--sim-switches", c.switches,
                                         "--set",          "CheckBox18=1",
                                         "--set",          "off_drv=0",
                                         "--set",          "PageControl1=1",
                                         "--set",          "Programs=0",
                                         "--set",          "name_files=" + job.string()};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        args.insert(args.end(), {"click", "B_risov"});
        const SimRun r = run(args);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_TRUE(
            r.has("message: Сработал концевик " + c.tripped + ": задание остановлено, строка 6"));
        EXPECT_EQ(r.from_end(3), c.result);
        EXPECT_EQ(r.from_end(2), c.status);
        const std::vector<std::string> writes = port_log_data_writes(dir_.read("port.log"));
        ASSERT_GE(writes.size(), 8u);
        EXPECT_EQ(std::vector<std::string>(writes.end() - 6, writes.end()),
                  (std::vector<std::string>{"00", "70", "00", "00", "70", "00"}));
        EXPECT_EQ(std::stoi(writes[writes.size() - 8], nullptr, 16) & 0x70, c.last_latch);
    }
}

}  // namespace

namespace {

// A stretch of the machine path picture: its class, transform, start point and runs (motor units).
struct Stretch {
    bool work = false;
    std::string transform;
    long long x0 = 0;
    long long y0 = 0;
    std::vector<std::pair<char, long long>> runs;
};

// The value of attribute `name` in an element's text.
std::string attribute(const std::string& element, const std::string& name) {
    const std::string head = " " + name + "=\"";
    const auto at = element.find(head);
    if (at == std::string::npos) {
        return {};
    }
    const auto from = at + head.size();
    return element.substr(from, element.find('"', from) - from);
}

// Every stretch of the path picture, in order: "M x y" then runs "h12v-3".
std::vector<Stretch> picture_path(const std::string& svg) {
    std::vector<Stretch> path;
    for (std::size_t at = 0; (at = svg.find("<path class=", at)) != std::string::npos;) {
        const std::string element = svg.substr(at, svg.find("/>", at) - at);
        at += element.size();
        const std::string cls = attribute(element, "class");
        if (cls != "work" && cls != "travel") {
            continue;
        }
        Stretch s;
        s.work = cls == "work";
        s.transform = attribute(element, "transform");
        std::istringstream d(attribute(element, "d"));
        char m = 0;
        d >> m >> s.x0 >> s.y0;
        EXPECT_EQ(m, 'M');
        for (char c = 0; d >> c;) {
            long long n = 0;
            d >> n;
            s.runs.emplace_back(c, n);
        }
        path.push_back(s);
    }
    return path;
}

// The path in the plane that the port log's data bytes make on a simulated machine of its own,
// with the picture's rules: a new stretch where the tool crosses the travel height (to a tenth of
// a mm), and one run for consecutive steps of one axis in one direction.
std::vector<Stretch> decoded_path(const std::string& log, double units_per_mm, double travel_mm) {
    mirtak::SimulatedMachine sim;
    std::vector<Stretch> path;
    std::array<long long, 4> pos{};
    for (const std::string& byte : port_log_data_writes(log)) {
        sim.write(mirtak::LPT_SEL_2 | mirtak::LPT_DATA,
                  static_cast<std::uint8_t>(std::stoi(byte, nullptr, 16)));
        for (int axis = 1; axis <= 3; ++axis) {
            const long long p = sim.axis(axis).position;
            const long long delta = p - pos[static_cast<std::size_t>(axis)];
            if (delta == 0 || axis == 3) {
                pos[static_cast<std::size_t>(axis)] = p;
                continue;
            }
            const bool work = std::nearbyint(travel_mm * 10) >
                              std::nearbyint(static_cast<double>(pos[3]) / units_per_mm * 10);
            if (path.empty() || path.back().work != work) {
                path.push_back(Stretch{work, "", pos[1], pos[2], {}});
            }
            auto& runs = path.back().runs;
            const char c = axis == 1 ? 'h' : 'v';
            if (!runs.empty() && runs.back().first == c &&
                (runs.back().second > 0) == (delta > 0)) {
                runs.back().second += delta;
            } else {
                runs.emplace_back(c, delta);
            }
            pos[static_cast<std::size_t>(axis)] = p;
        }
    }
    return path;
}

// The number after `"name": ` in the JSON text of `object` within `json` (empty: the top level).
double json_number(const std::string& json, const std::string& object, const std::string& name) {
    std::string scope = json;
    if (!object.empty()) {
        const auto at = json.find("\"" + object + "\": {");
        scope = at == std::string::npos ? std::string() : json.substr(at, json.find('}', at) - at);
    }
    const std::string key = "\"" + name + "\": ";
    const auto at = scope.find(key);
    EXPECT_NE(at, std::string::npos) << object << "." << name;
    return at == std::string::npos ? NAN : std::stod(scope.substr(at + key.size()));
}

// The value of `name=` in a line of name=value pairs.
double pair_value(const std::string& line, const std::string& name) {
    const auto at = line.find(name + "=");
    return at == std::string::npos ? NAN : std::stod(line.substr(at + name.size() + 1));
}

}  // namespace

// The report and the picture against the port's own bytes, decoded on a simulated machine of the
// test's, and against the machine's counts that the console prints; the lengths against the
// estimate of the same job.
TEST_F(MirtakSimTest, TheReportAndTheMachinePathAreWhatTheMachineDid) {
    // A line along X, a diagonal (a staircase of single steps) and one apart along Y.
    dir_.write("job.dxf", mirtak::dxf_lines(mirtak::dxf_line("0", "0", "10", "0") +
                                            mirtak::dxf_line("10", "0", "13", "4") +
                                            mirtak::dxf_line("20", "20", "20", "25")));
    const std::vector<std::string> job = {
        "--set", "PageControl1=1", "--set", "Programs=0",
        "--set", "e_pero=1",       "--set", "name_files=" + (dir_.path() / "job.dxf").string(),
        "click", "B_risov"};
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        double units_per_mm;
    };
    const Case cases[] = {
        {"half steps", {}, 400},
        {"full steps", {"--set", "CheckBox12=1"}, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path report = dir_.path() / "report.json";
        const fs::path picture = dir_.path() / "path.svg";
        const fs::path log = dir_.path() / "port.log";
        std::vector<std::string> args = {"--report",       report.string(), "--machine-path",
                                         picture.string(), "--port-log",    log.string()};
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        args.insert(args.end(), job.begin(), job.end());
        const SimRun r = run(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;

        const std::string json = dir_.read("report.json");
        ASSERT_EQ(json.front(), '{');
        std::istringstream steps_line(r.from_end(1));
        std::string word;
        long long x = 0, y = 0, z = 0, faults = 0;
        steps_line >> word;
        for (long long* v : {&x, &y, &z, &faults}) {
            std::getline(steps_line, word, '=');
            steps_line >> *v;
        }
        EXPECT_GT(x, 0);
        EXPECT_EQ(json_number(json, "steps", "x"), x);
        EXPECT_EQ(json_number(json, "steps", "y"), y);
        EXPECT_EQ(json_number(json, "steps", "z"), z);
        EXPECT_EQ(json_number(json, "faults", "x") + json_number(json, "faults", "y") +
                      json_number(json, "faults", "z"),
                  faults);
        EXPECT_EQ(json_number(json, "switch_trips", "max"), 0);
        const double elapsed_ms = std::stod(r.from_end(0).substr(std::string("elapsed=").size()));
        EXPECT_NEAR(json_number(json, "", "time_s"), elapsed_ms / 1000, 1e-9);

        // The same figures as the estimate gives, within a step's worth.
        const SimRun estimate = run([&] {
            std::vector<std::string> e = {"--estimate"};
            e.insert(e.end(), c.settings.begin(), c.settings.end());
            e.insert(e.end(), job.begin(), job.end());
            return e;
        }());
        const std::string pairs = estimate.from_end(0);
        EXPECT_NEAR(json_number(json, "", "work_mm"), 20, 0.01);
        EXPECT_NEAR(json_number(json, "", "work_mm"), pair_value(pairs, "work_mm"), 0.01);
        EXPECT_NEAR(json_number(json, "", "travel_mm"), pair_value(pairs, "travel_mm"), 0.01);
        EXPECT_EQ(json_number(json, "", "lifts"), pair_value(pairs, "lifts"));
        EXPECT_NEAR(json_number(json, "", "motion_s"), pair_value(pairs, "time_s"),
                    pair_value(pairs, "time_s") * 1e-3);

        const std::vector<Stretch> drawn = picture_path(dir_.read("path.svg"));
        const std::vector<Stretch> made = decoded_path(dir_.read("port.log"), c.units_per_mm, 1);
        ASSERT_EQ(drawn.size(), made.size());
        ASSERT_GE(drawn.size(), 4u) << "work and travel alternate";
        const std::string scale = c.units_per_mm == 400 ? "0.0025" : "0.00125";
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(drawn[i].work, made[i].work);
            EXPECT_EQ(drawn[i].transform, "translate(0 0) scale(" + scale + " " + scale + ")");
            EXPECT_EQ(drawn[i].x0, made[i].x0);
            EXPECT_EQ(drawn[i].y0, made[i].y0);
            EXPECT_EQ(drawn[i].runs, made[i].runs);
            for (std::size_t k = 1; k < drawn[i].runs.size(); ++k) {
                const auto& [a, n] = drawn[i].runs[k - 1];
                const auto& [b, m] = drawn[i].runs[k];
                EXPECT_FALSE(a == b && (n > 0) == (m > 0)) << "two runs that make one, at " << k;
            }
        }
    }
}

// Only the simulated machine measures: a real port is refused before anything runs; a file that
// cannot be made or written is said, with a nonzero exit and the older file kept.
TEST_F(MirtakSimTest, AReportOrMachinePathThatCannotBeWrittenOrMeasuredIsSaid) {
    const fs::path missing = dir_.path() / "missing" / "out";
    const fs::path svg = dir_.path() / "path.svg";
    struct Case {
        std::vector<std::string> args;
        std::string shell;
        int exit_code;
        std::string says;
    };
    const std::vector<std::string> jog = {"--set", "TrackBar2=7", "click", "B_right"};
    const Case cases[] = {
        {{"--port", "ppdev", "--report", "r.json"},
         "",
         2,
         "--report measures the simulated machine only"},
        {{"--port", "ppdev", "--machine-path", "p.svg"},
         "",
         2,
         "--machine-path measures the simulated machine only"},
        {{"--port", "ppdev", "--sim-motor", "10,500,60"},
         "",
         2,
         "--sim-motor models the simulated machine's motors only"},
        {{"--report", missing.string() + ".json"}, "", 2, "cannot write the report"},
        {{"--machine-path", missing.string() + ".svg"}, "", 2, "cannot write the machine path"},
        {{"--machine-path", svg.string()},
         "trap '' XFSZ; ulimit -f 1; ",
         1,
         "cannot write the machine path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2]);
        dir_.write("path.svg", "old\n");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), jog.begin(), jog.end());
        // A picture larger than the 1 KiB the shell allows: the file size limit fails its write.
        if (!c.shell.empty()) {
            args.insert(args.end(), {"click", "B_up", "click", "B_left", "click", "B_down"});
        }
        const SimRun r = run(args, c.shell);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(dir_.read("path.svg"), "old\n");
    }
}

// A 1000-step jog (2.5 mm) on motors that follow it or lose steps: the summary's lost line, the
// report's lost steps and the machine's position, short of the program's by exactly those steps.
TEST_F(MirtakSimTest, ModelledMotorsLoseStepsThatTheSummaryAndTheReportCount) {
    const fs::path report = dir_.path() / "report.json";
    struct Case {
        std::vector<std::string> motors;
        bool x_loses;
    };
    // The jog's steps come in pairs a few microseconds apart, some 1.2 mm/s on the mean: a motor
    // whose start speed is above that takes each pair as one jump of its field, one whose start
    // speed is below it falls behind.
    const Case cases[] = {
        {{"--sim-motor", "0.5,500,60"}, true},
        {{"--sim-motor", "10,500,60"}, false},
        {{"--sim-motor", "10,500,60", "--sim-motor", "X=0.5,500,60"}, true},
        {{"--sim-motor", "y=0.5,500,60"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motors.back());
        std::vector<std::string> args = {"--report", report.string()};
        args.insert(args.end(), c.motors.begin(), c.motors.end());
        args.insert(args.end(), {"--set", "TrackBar2=7", "click", "B_right"});
        const SimRun r = run(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.from_end(3), "X=2.5 Y=0 Z=0 switches: none");
        const std::string json = dir_.read("report.json");
        const auto steps = static_cast<long long>(json_number(json, "steps", "x"));
        const auto lost = static_cast<long long>(json_number(json, "lost", "x"));
        EXPECT_EQ(steps + lost, 1000);
        EXPECT_EQ(lost > 0, c.x_loses);
        EXPECT_EQ(r.from_end(2), "steps X=" + std::to_string(steps) + " Y=0 Z=0 faults=0");
        EXPECT_EQ(r.from_end(1), "lost X=" + std::to_string(lost) + " Y=0 Z=0");
        EXPECT_EQ(json_number(json, "lost", "y") + json_number(json, "lost", "z"), 0);
        // The machine went as far as the steps it followed: 400 to the mm.
        std::array<char, 32> far{};
        std::snprintf(far.data(), far.size(), "%.4f", static_cast<double>(steps) / 400);
        EXPECT_NE(json.find("\"extent_mm\": {\"x\": [0.0000, " + std::string(far.data()) + "]"),
                  std::string::npos)
            << json;
    }
    // Without the option nothing is lost and nothing says so.
    const SimRun plain =
        run({"--report", report.string(), "--set", "TrackBar2=7", "click", "B_right"});
    EXPECT_EQ(plain.from_end(1), "steps X=1000 Y=0 Z=0 faults=0");
    EXPECT_EQ(dir_.read("report.json").find("\"lost\""), std::string::npos);
    // Bad values are named.
    const std::pair<const char*, const char*> refusals[] = {
        {"10,500", "--sim-motor takes START,ACCEL,MAX"},
        {"W=10,500,60", "(no axis W)"},
        {"10,fast,60", "(fast is no number)"},
        {"0,500,60", "the start speed and the acceleration must be above 0"},
        {"10,500,5", "the maximum speed must be at least the start speed"},
    };
    for (const auto& [value, says] : refusals) {
        const SimRun r = run({"--sim-motor", value, "click", "B_right"});
        EXPECT_EQ(r.exit_code, 2) << value;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }
}

// A G-code program from the console: the pauses are questions its answers go past, the estimate
// counts without moving, a limit switch stops the job at the program's line, and a refused
// program moves nothing.
TEST_F(MirtakSimTest, GcodeProgramsFromTheConsole) {
    const fs::path job = dir_.write("job.nc",
                                    "G21 G90\nG0 X10\nM3\n(MSG, flip the board)\nM0\nG1 X20 F600\n"
                                    "T2 M6 (drill 0.8)\nG1 X30 F600\nM30\n");
    const std::vector<std::string> program = {
        "--set", "PageControl1=1", "--set", "Programs=0",
        "--set", "PageControl2=2", "--set", "name_gcode=" + job.string()};
    struct Case {
        const char* name;
        std::vector<std::string> actions;
        int exit_code;
        std::string result;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"both answered",
         {"click", "B_risov", "answer", "yes", "answer", "yes"},
         0,
         "result: finished",
         "X=0 Y=0 Z=1 switches: none"},
        {"the tool change answered no",
         {"--set", "CB_vozvrat=0", "click", "B_risov", "answer", "yes"},
         0,
         "result: stopped by STOP or a \"no\" answer",
         "X=20 Y=0 Z=1 switches: none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = dir_.path() / "port.log";
        std::vector<std::string> args = {"--port", "sim", "--port-log", log.string()};
        args.insert(args.end(), program.begin(), program.end());
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        const SimRun r = run(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_TRUE(r.has("question: flip the board"));
        EXPECT_TRUE(r.has("question: Смените инструмент: T2 (drill 0.8)"));
        EXPECT_EQ(r.from_end(3), c.result);
        EXPECT_EQ(r.from_end(2), c.status);
        // The spindle is low in the last byte however the job ended.
        const std::vector<std::string> writes = port_log_data_writes(dir_.read("port.log"));
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(std::stoi(writes.back(), nullptr, 16) & 0x80, 0);
    }

    std::vector<std::string> estimate = {"--port", "sim", "--estimate"};
    estimate.insert(estimate.end(), program.begin(), program.end());
    estimate.insert(estimate.end(), {"click", "B_risov"});
    const SimRun counted = run(estimate);
    EXPECT_EQ(counted.exit_code, 0) << counted.err;
    EXPECT_TRUE(counted.has("estimate: steps X=24000 Y=0 Z=400"));

    const fs::path bad = dir_.write("bad.nc", "G0 X1\nG1 X5 F100\nG2 X9 Y0 R1\nM2\n");
    const fs::path log = dir_.path() / "bad.log";
    const SimRun refused = run({"--port", "sim", "--port-log", log.string(), "--set",
                                "PageControl1=1", "--set", "Programs=0", "--set", "PageControl2=2",
                                "--set", "name_gcode=" + bad.string(), "click", "B_risov"});
    EXPECT_EQ(refused.from_end(3), "result: ended by an error (see the error line above)");
    bool named = false;
    for (const std::string& line : refused.out) {
        named =
            named || (line.starts_with("error: ") && line.find(bad.string()) != std::string::npos &&
                      line.find("строка 3") != std::string::npos);
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(refused.from_end(1), "steps X=0 Y=0 Z=0 faults=0");
}
