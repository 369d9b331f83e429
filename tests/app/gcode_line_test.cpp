// The G-code line of the manual tab, typed and run with Enter as the console's keys reach it,
// judged on the simulated machine: where the tool went, what the port's last bytes left, and that
// a block the system refuses writes no byte at all.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/termination_signals.h"

namespace mirtak {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kRelease{0x00, 0x70, 0x00};

// The manual tab on the simulated machine at 100 steps per mm, travel 20 mm/s in the plane and
// 10 mm/s in Z, the travel height 1 mm, the table question off, the focus in the G-code line.
class LineApp : public AppFixture {
  public:
    explicit LineApp(bool check_limits = false) : AppFixture(setup(check_limits)) {
        form().e_sped2.set_text("20");
        form().e_sped_up.set_text("10");
        form().e_pero.set_text("1");
        form().PageControl1.set_active_page(PAGE_MANUAL);
        form().focused = "E_gcode_line";
    }

    // The block typed into the line, then Enter.
    void type(const std::string& block) {
        form().E_gcode_line.set_text(block);
        key_press(app, '\r');
    }

    // An action that arrives through the event pump `ms` into the run.
    void at(int ms, std::function<void()> action) {
        host.schedule(std::move(action), host.now() + ms * 1'000'000LL, true);
    }

    double at_axis(int axis) const { return sim->coordinate_mm(axis); }
    bool ends_released() const {
        const Bytes b = data_writes();
        return b.size() >= 3 && Bytes(b.end() - 3, b.end()) == kRelease;
    }
    bool spindle_low() const {
        const Bytes b = data_writes();
        return !sim->spindle_on() && (b.empty() || (b.back() & spindle_bit) == 0) &&
               app.machine.state.spindle_bits == 0;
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
    bool told(const std::string& head) const {
        for (const std::string& l : host.transcript()) {
            if (l.starts_with(head)) {
                return true;
            }
        }
        return false;
    }

  private:
    static AppSetup setup(bool check_limits) {
        AppSetup s;
        s.steps_x = s.steps_y = s.steps_z = 100;
        s.watch_table = false;
        s.check_limits = check_limits;
        return s;
    }
};

TEST(GcodeLineTest, EachBlockMovesTheToolFromWhereItStandsAndReleasesTheMotors) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        double x, y, z;
    };
    const Case cases[] = {
        {"rapid", {"G0 X5 Y3"}, 5, 3, 0},
        {"feed in space", {"G1 X2 Y1 Z-1 F120"}, 2, 1, -1},
        {"lower case, a comment", {"g0 x4 (over the hole)"}, 4, 0, 0},
        {"incremental on its own line", {"G0 X5", "G91 G0 X1 Y-1"}, 6, -1, 0},
        {"the next line absolute again", {"G91 G0 X1", "G0 X3"}, 3, 0, 0},
        {"inches", {"G20 G0 X1"}, 25.4, 0, 0},
        {"arc back to the start", {"G0 X10", "G3 X0 Y0 I-5 J0 F600"}, 0, 0, 0},
        {"home over the travel height", {"G0 X5 Y5 Z-2", "G28"}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineApp f;
        for (const std::string& block : c.blocks) {
            f.type(block);
        }
        EXPECT_NEAR(f.at_axis(AXIS_X), c.x, 1e-9);
        EXPECT_NEAR(f.at_axis(AXIS_Y), c.y, 1e-9);
        EXPECT_NEAR(f.at_axis(AXIS_Z), c.z, 1e-9);
        EXPECT_TRUE(f.position_is_true());
        EXPECT_TRUE(f.ends_released());
        EXPECT_TRUE(f.host.transcript().empty()) << f.host.transcript().front();
    }
    LineApp arc;
    arc.type("G0 X10");
    arc.type("G3 X0 Y0 I-5 J0 F600");
    EXPECT_GE(arc.sim->axis(AXIS_Y).steps, 995) << "up to Y 5 and back down";
}

TEST(GcodeLineTest, ABlockTheSystemRefusesWritesNothingAndNamesItsWord) {
    struct Case {
        const char* block;
        const char* word;
    };
    const Case cases[] = {
        {"G1 X10", "G1"},     {"X10", "X10"},          {"G1 X10 F100 Q3", "Q3"},
        {"G41", "G41"},       {"G0 X1 G1", "G1"},      {"G2 X10 F100", "G2"},
        {"G1 X1 F-5", "F-5"}, {"M3 G0 X5 M98", "M98"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        LineApp f;
        f.type(c.block);
        EXPECT_TRUE(f.data_writes().empty());
        EXPECT_TRUE(f.told("error: «" + std::string(c.block) + "», строка 1, «" + c.word + "»: "));
    }
}

TEST(GcodeLineTest, EveryEndingBeforeTheBlocksEndReleasesTheMotorsWithTheSpindleOff) {
    struct Case {
        const char* name;
        std::function<void(LineApp&)> during;
        double upper_switch_x;  // 0: none
        const char* message;    // the operator is told, empty: nothing
    };
    const Case cases[] = {
        {"STOP", [](LineApp& f) { f.at(1000, [&f] { f.form().B_stop.operator_click(); }); }, 0, ""},
        {"STOP over the tabs",
         [](LineApp& f) { f.at(1000, [&f] { f.form().b_stop2.operator_click(); }); }, 0, ""},
        {"Esc", [](LineApp& f) { f.at(1000, [&f] { stop_key(f.app); }); }, 0, ""},
        {"limit switch", {}, 20, "message: Сработал концевик max: строка G-code остановлена"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineApp f(c.upper_switch_x > 0);
        if (c.upper_switch_x > 0) {
            f.sim->set_upper_switch(AXIS_X, c.upper_switch_x);
        }
        if (c.during) {
            c.during(f);
        }
        f.type("M3 G1 X50 Y50 F600");
        // Stopped on the line's own path: Y stopped where X did.
        EXPECT_GT(f.at_axis(AXIS_X), 0);
        EXPECT_LT(f.at_axis(AXIS_X), 50);
        EXPECT_NEAR(f.at_axis(AXIS_Y), f.at_axis(AXIS_X), 0.011);
        if (c.upper_switch_x > 0) {
            EXPECT_NEAR(f.at_axis(AXIS_X), c.upper_switch_x, 0.011);
        }
        EXPECT_TRUE(f.position_is_true());
        EXPECT_TRUE(f.ends_released());
        EXPECT_TRUE(f.spindle_low());
        EXPECT_FALSE(f.form().CheckBox10.checked());
        EXPECT_FALSE(f.state().stop_flag);
        EXPECT_EQ(f.told("message: "), *c.message != '\0');
        if (*c.message != '\0') {
            EXPECT_TRUE(f.told(c.message));
        }
        f.type("G0 X0 Y0");
        EXPECT_NEAR(f.at_axis(AXIS_X), 0, 1e-9) << "the next line runs";
    }
}

// A signal that asks the program to end, during the line: the line stops and leaves the machine
// released with the spindle off. In a child process, as the request lasts for the rest of it; the
// exit code says what the machine was left as.
TEST(GcodeLineTest, ASignalEndsTheLineReleasedWithTheSpindleOff) {
    enum ChildEnd { kSafe = 0, kRanOn = 1, kSpindleOn = 2, kNotReleased = 3 };
    const pid_t child = ::fork();
    if (child == 0) {
        const auto run = [] {
            LineApp f;
            install_termination_handlers();
            f.at(1000, [] { std::raise(SIGTERM); });
            f.type("M3 G1 X50 F600");
            return f.at_axis(AXIS_X) >= 50 ? kRanOn
                   : !f.spindle_low()      ? kSpindleOn
                   : !f.ends_released()    ? kNotReleased
                                           : kSafe;
        };
        ::_exit(run());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kSafe);
}

// The line leaves the spindle as its blocks say: a turning spindle keeps the motors held, since
// their release would stop it; M5 stops it and the motors are released as after a jog.
TEST(GcodeLineTest, TheSpindleTurnsUntilABlockStopsIt) {
    LineApp f;
    f.type("M3 G1 X5 F600");
    EXPECT_TRUE(f.sim->spindle_on());
    EXPECT_FALSE(f.ends_released());
    f.type("G1 X8 F600");
    EXPECT_TRUE(f.sim->spindle_on());
    f.type("M5");
    EXPECT_TRUE(f.spindle_low());
    EXPECT_TRUE(f.ends_released());
    EXPECT_NEAR(f.at_axis(AXIS_X), 8, 1e-9);
}

TEST(GcodeLineTest, KeysReachTheLineOnlyWhereItHasTheFocus) {
    struct Case {
        const char* name;
        const char* focused;
        int page;
        char key;
        std::int64_t x_steps;
    };
    const Case cases[] = {
        {"a digit typed into the line is no jog", "E_gcode_line", PAGE_MANUAL, '6', 0},
        {"Enter runs the line", "E_gcode_line", PAGE_MANUAL, '\r', 500},
        {"Enter elsewhere runs nothing", "Edit9", PAGE_MANUAL, '\r', 0},
        {"the focus left on another tab", "E_gcode_line", PAGE_PROGRAM, '\r', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineApp f;
        f.form().E_gcode_line.set_text("G0 X5");
        f.form().PageControl1.set_active_page(c.page);
        f.form().focused = c.focused;
        key_press(f.app, c.key);
        EXPECT_EQ(f.sim->axis(AXIS_X).steps, c.x_steps);
    }
}

}  // namespace
}  // namespace mirtak
