// How the window ends when something other than its operator ends it, on a real X server
// (xvfb-run): another client of the display destroys its main window or kills its connection in
// the middle of a jog, the program is killed, its port log meets a file-size limit. Each case runs
// the program as mirtak-cnc runs it (CncRun, on the simulated port, its port log in a file) in a
// child process of its own, and is judged on the exit code, the lines on stderr and the port log.
//
// Skipped without a display.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/output_file.h"
#include "core/termination_signals.h"
#include "support/folder_entries.h"
#include "support/port_log.h"
#include "support/temp_folder.h"
#include "ui/cnc_run.h"
#include "ui_fixture.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// Another client of the display, as a window killer is.
class OtherClient {
  public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(connection_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    void destroy_window(WId window) {
        xcb_destroy_window(connection_, static_cast<xcb_window_t>(window));
        round_trip();
    }
    // Closes the connection of the client that made `window`, as xkill does.
    void kill_client_of(WId window) {
        xcb_kill_client(connection_, static_cast<xcb_window_t>(window));
        round_trip();
    }

  private:
    // Once the server has answered a later request, it has carried out the one before.
    void round_trip() {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
};

struct Ending {
    int code = -1;       // the exit code, -1 when a signal ended the child
    int signal = 0;      // the signal that ended it, 0 when it exited
    std::string errors;  // what it wrote to stderr
};

class WindowEndingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        folder_.write("cfg.ini",
                      "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\n");
        fs::create_directory(logs());
        folder_.write("logs/port.log", kOlderLog);
    }

    fs::path logs() const { return folder_.path() / "logs"; }
    std::string log_text() const {
        std::ifstream in(logs() / "port.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs the window in a child until it ends: `during` is given the run in the child before
    // its event loop starts, `meanwhile` the child's id in the test while the child runs.
    Ending run_window(const std::function<void(CncRun&)>& during,
                      std::optional<rlim_t> file_size_limit = std::nullopt,
                      const std::function<void(pid_t)>& meanwhile = {}) {
        const fs::path errors = folder_.path() / "errors.txt";
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            if (std::freopen(errors.c_str(), "w", stderr) == nullptr ||
                std::freopen("/dev/null", "w", stdout) == nullptr) {
                ::_exit(90);
            }
            if (file_size_limit) {
                const rlimit limit{*file_size_limit, *file_size_limit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::_exit(window_in_child(during));
        }
        if (meanwhile) {
            meanwhile(child);
        }
        // A window that carries on is ended, and fails the test, after a minute.
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the window did not end";
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Ending e;
        e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        std::ifstream in(errors);
        e.errors.assign(std::istreambuf_iterator<char>(in), {});
        return e;
    }

    // A jog of 100 mm on X at 14 mm/s with the spindle on; the window's own release after it is
    // off, so that what releases the motors is the ending.
    static void start_a_long_jog(CncRun& run) {
        Desktop& d = run.desktop();
        d.machine().form.off_dv_ru.set_checked(false);
        d.form1().findChild<QSlider*>("TrackBar1")->setValue(100);
        d.form1().findChild<QSlider*>("TrackBar2")->setValue(12);
        d.machine().form.CheckBox10.set_checked(true);
        QTimer::singleShot(0, [&d] { d.form1().findChild<QPushButton*>("B_right")->click(); });
    }

    // Once the jog is 0.25 mm on.
    static void when_the_jog_is_under_way(CncRun& run, std::function<void()> action) {
        when([&run] { return run.desktop().machine().state.pos_x >= 0.25; }, std::move(action));
    }

    static constexpr const char* kOlderLog = "an older port log\n";
    TempFolder folder_;

  private:
    int window_in_child(const std::function<void(CncRun&)>& during) {
        install_termination_handlers();
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "window_endings";
        static char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        OutputFile port_log;
        std::string error;
        if (!port_log.create(logs() / "port.log", error)) {
            return 91;
        }
        CncOptions options;
        options.port = PortChoice::Sim;
        options.dir = folder_.path().string();
        options.port_log = (logs() / "port.log").string();
        CncRun run(options, &port_log);
        during(run);
        const int code = run.run();
        std::fflush(nullptr);
        return code;
    }
};

// The X steps of a port log with the spindle on, in phase mode: the writes that latch a pattern
// into the X driver alone.
int jog_steps(const std::vector<std::string>& data_writes) {
    int steps = 0;
    for (const std::string& byte : data_writes) {
        const int value = std::stoi(byte, nullptr, 16);
        steps += (value & 0x80) != 0 && (value & 0x70) == 0x10 && (value & 0x0F) != 0 ? 1 : 0;
    }
    return steps;
}

// Destroyed or cut off by another client in the middle of a jog, the window ends the jog, the port
// log shows the motors released with the spindle off as its last bytes, and the program exits
// with 1 and a line that says why.
TEST_F(WindowEndingsTest, AnotherClientEndingTheWindowMidJogStopsAndReleasesTheMachine) {
    const struct {
        const char* name;
        void (OtherClient::*end)(WId);
        const char* line;
    } cases[] = {
        {"window destroyed", &OtherClient::destroy_window,
         "mirtak-cnc: главное окно уничтожено другой программой дисплея: станок остановлен, окно "
         "закрыто\n"},
        {"connection killed", &OtherClient::kill_client_of,
         "mirtak-cnc: связь с дисплеем прервана: станок остановлен, двигатели и шпиндель "
         "отключены\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.write("logs/port.log", kOlderLog);
        const Ending e = run_window([&c](CncRun& run) {
            start_a_long_jog(run);
            when_the_jog_is_under_way(run, [&run, &c] {
                OtherClient other;
                (other.*c.end)(run.desktop().form1().winId());
            });
        });
        EXPECT_EQ(e.code, 1);
        EXPECT_NE(e.errors.find(c.line), std::string::npos) << e.errors;
        const std::vector<std::string> writes = port_log_data_writes(log_text());
        ASSERT_GE(writes.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(writes.end() - 3, writes.end()),
                  (std::vector<std::string>{"00", "70", "00"}));
        // Under way at 0.25 mm (100 steps), and ended long before its 100 mm.
        EXPECT_GE(jog_steps(writes), 100);
        EXPECT_LT(jog_steps(writes), 4000);
    }
}

// The port log goes into place only when complete: a run that could not write all of it (a
// file-size limit here) says so in one line, exits with 1 and leaves the older log as it was;
// one that could is the whole log, to the release at close. Neither leaves a file beside it.
TEST_F(WindowEndingsTest, ThePortLogReplacesTheOlderOneOnlyWhenWhole) {
    const struct {
        const char* name;
        std::optional<rlim_t> file_size_limit;
        int code;
    } cases[] = {{"no limit", std::nullopt, 0}, {"a file-size limit of 4 KiB", 4096, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.write("logs/port.log", kOlderLog);
        // A jog of 10 mm, then the window closed as the operator closes it.
        const Ending e = run_window(
            [](CncRun& run) {
                Desktop& d = run.desktop();
                d.form1().findChild<QSlider*>("TrackBar1")->setValue(100);
                d.form1().findChild<QSlider*>("TrackBar2")->setValue(10);
                QTimer::singleShot(0, [&d] {
                    d.form1().findChild<QPushButton*>("B_right")->click();
                    d.form1().close();
                });
            },
            c.file_size_limit);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(folder_entries(logs()), std::vector<std::string>{"port.log"});
        if (c.code == 0) {
            EXPECT_EQ(e.errors.find("mirtak-cnc:"), std::string::npos) << e.errors;
            const std::vector<std::string> writes = port_log_data_writes(log_text());
            ASSERT_GE(writes.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(writes.end() - 3, writes.end()),
                      (std::vector<std::string>{"00", "70", "00"}));
            EXPECT_EQ(log_text().back(), '\n');
        } else {
            EXPECT_NE(e.errors.find("mirtak-cnc: Не удаётся записать журнал порта «" +
                                    (logs() / "port.log").string() + "»: File too large\n"),
                      std::string::npos)
                << e.errors;
            EXPECT_EQ(log_text(), kOlderLog);
        }
    }
}

// Killed in the middle of a jog, the window leaves the older log as it was and nothing beside it.
TEST_F(WindowEndingsTest, AKilledWindowLeavesTheOlderPortLog) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const Ending e = run_window(
        [&ready](CncRun& run) {
            ::close(ready[0]);
            start_a_long_jog(run);
            when_the_jog_is_under_way(run, [&ready] {
                const char byte = 1;
                if (::write(ready[1], &byte, 1) != 1) {
                    ::_exit(92);
                }
            });
        },
        std::nullopt,
        [&ready](pid_t child) {
            ::close(ready[1]);
            char byte = 0;
            if (::read(ready[0], &byte, 1) == 1) {
                ::kill(child, SIGKILL);
            }
            ::close(ready[0]);
        });
    EXPECT_EQ(e.signal, SIGKILL);
    EXPECT_EQ(log_text(), kOlderLog);
    EXPECT_EQ(folder_entries(logs()), std::vector<std::string>{"port.log"});
}

}  // namespace
}  // namespace mirtak
