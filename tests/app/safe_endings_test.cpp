// Every way a job or a move ends leaves the machine safe: a job that fails drops the spindle, a
// port that fails to answer or to take bytes stops the motion and says so once, a stop ends even
// an arc that never ends, and a job file that would never end or never open is refused.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/job_status.h"
#include "app/wiring.h"
#include "app_fixture.h"
#include "core/config.h"
#include "core/handler_guard.h"
#include "core/startup.h"
#include "core/termination_signals.h"
#include "job_readers/line_reader.h"
#include "port/lpt_constants.h"
#include "support/dxf_text.h"

namespace mirtak {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The program on the simulated machine at 100 steps per mm, the table question off, with job
// files in its own folder.
class SafeApp : public AppFixture {
  public:
    explicit SafeApp(bool check_limits = false) : AppFixture(setup(check_limits)) {
        form().PageControl1.set_active_page(PAGE_PROGRAM);
        form().Programs.operator_choose(0);
    }

    std::string file(const std::string& name, const std::string& text) {
        return files_.write(name, text).string();
    }
    std::string folder() const { return files_.path().string(); }

    // External Step/Dir drivers on the lines the settings name.
    void wire_step_dir() {
        form().CheckBox20.set_checked(true);
        std::array<std::uint8_t, 4> step{};
        std::array<std::uint8_t, 4> dir{};
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            step[static_cast<std::size_t>(axis)] =
                static_cast<std::uint8_t>(state().step_mask[axis]);
            dir[static_cast<std::size_t>(axis)] = static_cast<std::uint8_t>(state().dir_mask[axis]);
        }
        sim->set_step_dir_wiring(step, dir);
    }

    // Runs "Рисовать" on the file.
    void draw(const std::string& path) {
        form().name_files.set_text(path);
        form().B_risov.operator_click();
    }

    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : host.transcript()) {
            n += l == line;
        }
        return n;
    }
    bool has_error_starting(const std::string& head) const {
        for (const std::string& l : host.transcript()) {
            if (l.rfind("error: " + head, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    bool last_write_spindle_off() const {
        const Bytes b = data_writes();
        return !b.empty() && (b.back() & 0x80) == 0;
    }
    bool ends_with_motors_off() const {
        const Bytes b = data_writes();
        return b.size() >= 3 && Bytes(b.end() - 3, b.end()) == Bytes{0x00, 0x70, 0x00};
    }

    // The program's position and the simulated motors agree on every axis.
    bool position_is_true() const {
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            if (std::fabs(app.machine.state.pos(axis) - sim->coordinate_mm(axis)) > 1e-9) {
                return false;
            }
        }
        return true;
    }

    // A click that arrives through the event pump `ms` into the run.
    void at(int ms, std::function<void()> action) {
        host.schedule(std::move(action), host.now() + ms * 1'000'000LL, true);
    }
    // Counts the accesses that the port refused, reads of the status register and writes of the
    // data register apart, calling `after_failed_write` after each refused write.
    void count_failures(std::function<void()> after_failed_write = nullptr) {
        app.machine.port_connection->set_access_listener(
            [this, after_failed_write](const PortAccess& a) {
                host.charge_port_access();
                if (a.ok) {
                    return;
                }
                if (!a.write && a.address == (LPT_SEL_2 | LPT_STATUS)) {
                    ++failed_status_reads;
                }
                if (a.write && a.address == (LPT_SEL_2 | LPT_DATA)) {
                    ++failed_data_writes;
                    if (after_failed_write) {
                        after_failed_write();
                    }
                }
            });
    }
    int failed_status_reads = 0;
    int failed_data_writes = 0;

    void stop_at(int ms) {
        host.queue_answer(false);
        at(ms, [this] { form().b_stop2.operator_click(); });
    }

  private:
    static AppSetup setup(bool check_limits) {
        AppSetup s;
        s.steps_x = s.steps_y = s.steps_z = 100;
        s.watch_table = false;
        s.check_limits = check_limits;
        return s;
    }
    TempFolder files_;
};

TEST(SafeEndingsTest, AJobThatEndsInAnErrorSwitchesTheSpindleOffAndLeavesTheAxes) {
    struct Case {
        std::string name;
        bool step_dir;
        bool automatic;  // the spindle by height (CheckBox11), else by hand (CheckBox10)
        std::string error;
    };
    const std::string bad_number =
        dxf_lines(dxf_line("0", "0", "5", "0") + dxf_line("5", "0", "x", "0"));
    for (const Case& c : {Case{"bad number, by hand", false, false, "x"},
                          Case{"bad number, by height", false, true, "x"},
                          Case{"bad number, Step/Dir", true, false, "x"},
                          Case{"a line too long to read", false, false, "Строка"}}) {
        SafeApp app;
        if (c.step_dir) {
            app.wire_step_dir();
        }
        (c.automatic ? app.form().CheckBox11 : app.form().CheckBox10).set_checked(true);
        const std::string text =
            c.error == "x" ? bad_number
                           : dxf_lines(dxf_line("0", "0", "5", "0") + dxf_line("5", "0", "5", "0") +
                                       std::string(LineReader::kMaxLineBytes + 1, '7') + "\n");
        app.draw(app.file("job.dxf", text));
        EXPECT_TRUE(app.has_error_starting(c.error == "x" ? "" : c.error)) << c.name;
        EXPECT_FALSE(app.sim->spindle_on()) << c.name;
        EXPECT_EQ(app.state().spindle_bits, 0) << c.name;
        EXPECT_FALSE(app.form().CheckBox10.checked()) << c.name;
        EXPECT_TRUE(app.last_write_spindle_off()) << c.name;
        EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_X), 5) << c.name << ": no return";
        EXPECT_DOUBLE_EQ(app.sim->coordinate_mm(AXIS_Z), 0) << c.name << ": no raise";
        EXPECT_TRUE(app.position_is_true()) << c.name;
        EXPECT_FALSE(app.state().job_running) << c.name;
    }
}

TEST(SafeEndingsTest, FailedStatusReadsTripEverySwitchAndAreToldOncePerHandler) {
    const std::vector<std::pair<std::string, std::function<void(SafeApp&)>>> handlers = {
        {"jog X+", [](SafeApp& a) { a.form().B_right.operator_click(); }},
        {"jog Y-", [](SafeApp& a) { a.form().B_down.operator_click(); }},
        {"homing", [](SafeApp& a) { a.form().Button2.operator_click(); }},
        {"key Y-", [](SafeApp& a) { key_press(a.app, '2'); }},
        {"drawing",
         [](SafeApp& a) {
             a.draw(a.file("job.dxf",
                           dxf_lines(dxf_line("1", "1", "5", "0") + dxf_line("5", "0", "5", "5"))));
         }},
    };
    for (const auto& [name, run] : handlers) {
        SafeApp app(true);
        app.form().PageControl1.set_active_page(PAGE_MANUAL);
        app.sim->set_fail_reads(true);
        run(app);
        run(app);
        for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
            EXPECT_EQ(app.sim->axis(axis).steps, 0) << name << ", axis " << axis;
        }
        EXPECT_EQ(app.count("message: Ошибка чтения порта"), 2) << name << ": once per handler";
        EXPECT_TRUE(app.position_is_true()) << name;
    }
}

// A port whose status reads all fail would refuse every step of a job, one pacing wait after the
// other: the job ends at its first refused step instead, says so once, and the run counts as
// failed.
TEST(SafeEndingsTest, AJobWhoseStatusReadsFailEndsAtItsFirstRefusedStep) {
    SafeApp app(true);
    app.count_failures();
    app.sim->set_fail_reads(true);
    app.draw(app.file("job.dxf",
                      dxf_lines(dxf_line("0", "0", "50", "0") + dxf_line("50", "0", "50", "50") +
                                dxf_line("50", "50", "0", "50"))));
    EXPECT_EQ(app.failed_status_reads, 1);
    EXPECT_EQ(app.count("message: Ошибка чтения порта"), 1);
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        EXPECT_EQ(app.sim->axis(axis).steps, 0) << axis;
    }
    EXPECT_FALSE(app.state().job_running);
    EXPECT_TRUE(app.last_write_spindle_off());
    EXPECT_TRUE(app.state().port_failed);
}

// The release at close is written again when the port refuses it: it gets out once the port takes
// bytes again, and when it never does the operator is told the machine may still be on.
TEST(SafeEndingsTest, TheReleaseAtCloseIsRetriedAndAFailedOneIsTold) {
    const std::string told =
        "message: Ошибка записи в порт: двигатели и шпиндель могут остаться включены";
    for (const int failing : {0, 2, 1000}) {
        SafeApp app;
        app.form().CheckBox10.set_checked(true);
        app.count_failures([&app, failing] {
            if (app.failed_data_writes >= failing) {
                app.sim->set_fail_writes(false);
            }
        });
        app.sim->set_fail_writes(failing > 0);
        guarded(app.host, [&app] { FormClose(app.machine()); });
        const bool released = failing < 5;
        EXPECT_EQ(app.failed_data_writes, released ? failing : 15) << failing;
        EXPECT_EQ(app.ends_with_motors_off(), released) << failing;
        EXPECT_EQ(app.sim->spindle_on(), !released) << failing;
        EXPECT_EQ(app.count(told), released ? 0 : 1) << failing;
        EXPECT_EQ(app.state().port_failed, !released) << failing;
    }
}

TEST(SafeEndingsTest, WritesThatStartFailingMidJobStopItAndTheProgramKnowsWhereTheToolIs) {
    for (const bool step_dir : {false, true}) {
        SafeApp app;
        if (step_dir) {
            app.wire_step_dir();
        }
        app.form().CheckBox10.set_checked(true);
        app.at(1500, [&app] { app.sim->set_fail_writes(true); });
        app.draw(app.file(
            "job.dxf", dxf_lines(dxf_line("0", "0", "50", "0") + dxf_line("50", "0", "50", "50"))));
        EXPECT_EQ(app.count("message: Ошибка записи в порт"), 1) << step_dir;
        EXPECT_GT(app.sim->coordinate_mm(AXIS_X), 0) << step_dir;
        EXPECT_LT(app.sim->coordinate_mm(AXIS_X), 50) << step_dir;
        EXPECT_TRUE(app.position_is_true()) << step_dir << ": not reported back at 0,0";
        EXPECT_FALSE(app.state().stop_flag) << step_dir;
        EXPECT_FALSE(app.state().job_running) << step_dir;
    }
}

TEST(SafeEndingsTest, StopEndsArcsThatSpanHugeAngles) {
    for (const std::string radius : {"5", "0"}) {
        SafeApp app;
        app.stop_at(radius == "0" ? 10 : 2000);
        app.draw(app.file("arc.dxf", dxf_lines(dxf_arc(radius, "0", "900000000000000"))));
        EXPECT_TRUE(app.count("question: Продолжить ?") == 1) << radius;
        EXPECT_FALSE(app.state().job_running) << radius;
        EXPECT_TRUE(app.ends_with_motors_off()) << radius;
        EXPECT_TRUE(app.position_is_true()) << radius;
    }
}

// A limit switch that refuses a step of a job ends the job there, whatever its kind: no step after
// the refused one, the tool raised where Z can still rise (not while the common "max" switch is
// tripped, as it refuses every step up), no return to 0,0, the motors released though off_drv is
// off, and the operator told which switch stopped the job at which line of its file.
TEST(SafeEndingsTest, ALimitSwitchEndsTheJobWhereItRefusedAStep) {
    struct Case {
        std::string name;
        std::string file;  // its ending picks the tab: .dxf the DXF tab, else the Gerber tab
        std::string text;
        bool drill;   // "Сверлить", else "Рисовать"
        bool relief;  // 3D DXF
        int axis;
        double place;  // below 0 the axis's negative switch, else the common upper one
        double x, y, z;
        std::int64_t z_steps;
        std::string told;
    };
    const std::string relief =
        "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n10\n 21\n0\n 31\n-5\n";
    const std::vector<Case> cases = {
        {"drawing into max", "a.dxf",
         dxf_lines(dxf_line("0", "0", "50", "0") + dxf_line("50", "0", "50", "50")), false, false,
         AXIS_X, 20, 20, 0, 0, 0, "Сработал концевик max: задание остановлено, строка 6"},
        {"drawing into kX", "a.dxf", dxf_lines(dxf_line("0", "0", "-50", "0")), false, false,
         AXIS_X, -20, -20, 0, 1, 100, "Сработал концевик kX: задание остановлено, строка 6"},
        {"3D into kZ", "a.dxf", dxf_lines(relief), false, true, AXIS_Z, -2, 4.02, 0, 1, 500,
         "Сработал концевик kZ: задание остановлено, строка 6"},
        {"DXF drilling into max", "a.dxf",
         dxf_lines(dxf_point("5", "5") + dxf_point("200", "5") + dxf_point("10", "10")), true,
         false, AXIS_X, 150, 150, 5, 1, 900,
         "Сработал концевик max: задание остановлено, строка 14"},
        {"Gerber into max", "a.gbr", "G54D10*\nX1000Y1000D02*\nX5000Y1000D01*\nX5000Y3000D01*\n",
         false, false, AXIS_X, 20, 20, 10, 0, 200,
         "Сработал концевик max: задание остановлено, строка 3"},
        {"drill file into kZ", "a.drl", "T1\nX001000Y001000\nX003000Y001000\n", true, false, AXIS_Z,
         -1, 10, 10, 1, 500, "Сработал концевик kZ: задание остановлено, строка 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SafeApp app(true);
        MainForm& f = app.form();
        f.off_drv.set_checked(false);
        ASSERT_TRUE(f.CB_vozvrat.checked());
        f.CB_3d_dxf.set_checked(c.relief);
        f.e_glubs.set_text("3");
        if (c.place < 0) {
            app.sim->set_negative_switch(c.axis, c.place);
        } else {
            app.sim->set_upper_switch(c.axis, c.place);
        }
        const std::string path = app.file(c.file, c.text);
        const bool dxf = c.file.ends_with(".dxf");
        f.Programs.operator_choose(c.drill ? 1 : 0);
        f.PageControl2.set_active_page(dxf ? PAGE_DXF : PAGE_GERBER);
        (dxf ? f.name_files : f.Edit15).set_text(path);
        (c.drill ? f.B_drill : f.B_risov).operator_click();

        EXPECT_NEAR(app.sim->coordinate_mm(AXIS_X), c.x, 0.011);
        EXPECT_NEAR(app.sim->coordinate_mm(AXIS_Y), c.y, 1e-9);
        EXPECT_NEAR(app.sim->coordinate_mm(AXIS_Z), c.z, 1e-9);
        EXPECT_EQ(app.sim->axis(AXIS_Z).steps, c.z_steps) << "nothing drilled or lifted after it";
        EXPECT_EQ(app.count("message: " + c.told), 1);
        EXPECT_TRUE(app.ends_with_motors_off());
        EXPECT_TRUE(app.position_is_true());
        EXPECT_EQ(f.StatusBar1.panel(kJobStatusPanel), "") << "not reported as done";
        EXPECT_FALSE(app.state().job_running);
        EXPECT_FALSE(app.state().stop_flag);
    }
}

// A signal handled inside the pacing wait of a step, in a button jog and in a key jog: the step
// that was waiting is not made. Each case runs in a child process, as the first signal's request
// lasts for the rest of the process; the child's exit code says what its motor did.
TEST(SafeEndingsTest, ASignalInsideAStepsPacingWaitMakesNoStepAfterIt) {
    enum ChildEnd { kNoStepAfter = 0, kStepAfter = 1, kNotInTheWait = 2 };
    const std::vector<std::pair<std::string, std::function<void(SafeApp&)>>> jogs = {
        {"button jog X+", [](SafeApp& a) { a.form().B_right.operator_click(); }},
        {"key jog X+", [](SafeApp& a) { key_press(a.app, '6'); }},
    };
    for (const auto& [name, jog] : jogs) {
        const pid_t child = ::fork();
        if (child == 0) {
            // Left through a return, so that the program's folders are removed.
            const auto run = [&jog] {
                SafeApp app;
                app.form().PageControl1.set_active_page(PAGE_MANUAL);
                app.form().TrackBar2.set_position(12);
                install_termination_handlers();
                // The first step goes at once; the signal comes half-way through the second's
                // wait.
                const auto period = static_cast<std::int64_t>(
                    1.8e9 / (app.state().steps_per_mm[AXIS_X] * speed_ru(app.machine())));
                std::int64_t steps_at_signal = -1;
                app.host.schedule(
                    [&app, &steps_at_signal] {
                        steps_at_signal = app.sim->axis(AXIS_X).steps;
                        std::raise(SIGTERM);
                    },
                    app.host.now() + period / 2, true);
                jog(app);
                const std::int64_t steps = app.sim->axis(AXIS_X).steps;
                return steps_at_signal < 1        ? kNotInTheWait
                       : steps == steps_at_signal ? kNoStepAfter
                                                  : kStepAfter;
            };
            ::_exit(run());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << name;
        ASSERT_TRUE(WIFEXITED(status)) << name;
        EXPECT_EQ(WEXITSTATUS(status), kNoStepAfter) << name;
    }
}

TEST(SafeEndingsTest, AJobFileThatIsNoRegularFileIsRefused) {
    SafeApp app;
    const std::string fifo = app.folder() + "/job.dxf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), app.folder()}) {
        app.form().CheckBox10.set_checked(true);
        app.draw(path);
        EXPECT_EQ(app.host.transcript().back(),
                  "error: Не удаётся открыть файл «" + path + "»: это не обычный файл");
        EXPECT_FALSE(app.sim->spindle_on()) << path;
        EXPECT_FALSE(app.state().job_running) << path;
    }
}

}  // namespace
}  // namespace mirtak
