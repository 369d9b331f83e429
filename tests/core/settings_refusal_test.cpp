// Settings with which the machine would misbehave, and texts that are no value of their key, are
// refused, naming their key: from cfg.ini when it is loaded, and from the settings edits when they
// are saved. A number keeps the value in effect where the machine can use it; a switch or a pin
// takes its key's default, as when the file lacks the key.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

constexpr const char* kGoodCfg =
    "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\nly_x=0.5\nly_y=0\nly_z=0\n"
    "vstart_x=3\nacc_x=500\nvmax_x=40\nst/dir=1\nxstep=2\n";

constexpr const char* kPrevious = "Оставлено прежнее.";
constexpr const char* kDefault = "Взято значение по умолчанию.";

struct Refusal {
    std::string key;
    std::string value;  // as cfg.ini or the edit gives it
    std::function<double(const Machine&)> kept;
    double expected;
    bool file_only = false;  // a text no edit takes as a number, or a key with no edit
    const char* replaced = kPrevious;
};

double steps_x(const Machine& m) {
    return m.state.steps_per_mm[AXIS_X];
}
double steps_y(const Machine& m) {
    return m.state.steps_per_mm[AXIS_Y];
}
double steps_z(const Machine& m) {
    return m.state.steps_per_mm[AXIS_Z];
}
double step_dir(const Machine& m) {
    return m.form.CheckBox20.checked() ? 1 : 0;
}
double table_watch(const Machine& m) {
    return m.form.CheckBox19.checked() ? 1 : 0;
}
template <int Axis>
double start_speed(const Machine& m) {
    return m.state.start_speed[Axis];
}
template <int Axis>
double acceleration(const Machine& m) {
    return m.state.acceleration[Axis];
}
template <int Axis>
double max_speed(const Machine& m) {
    return m.state.max_speed[Axis];
}

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> cases = {
        {"itx", "0", steps_x, 400},
        // A ten-thousandth of a step per mm: a 10 mm jog would make no step, and the release
        // after it would wait 30 000 s.
        {"itx", "0,0001", steps_x, 400},
        {"ity", "-0,5", steps_y, 400},
        {"itx", "4000000000", steps_x, 400},
        {"ity", "1e300", steps_y, 400, true},
        {"itz", "-50000000", steps_z, 400},
        {"itx", "nan", steps_x, 400, true},
        {"ity", "inf", steps_y, 400, true},
        {"itz", "-INF", steps_z, 400, true},
        {"itx", "abc", steps_x, 400, true},
        {"ity", "", steps_y, 400, true},
        {"itz", "400.5,1", steps_z, 400, true},
        {"ly_x", "1000000", [](const Machine& m) { return m.state.backlash_mm[AXIS_X]; }, 0.5},
        {"ly_x", "-0,05", [](const Machine& m) { return m.state.backlash_mm[AXIS_X]; }, 0.5},
        {"ly_z", "-51", [](const Machine& m) { return m.state.backlash_mm[AXIS_Z]; }, 0},
        {"ly_y", "nan", [](const Machine& m) { return m.state.backlash_mm[AXIS_Y]; }, 0, true},
        {"vstart_y", "-1", start_speed<AXIS_Y>, 2},
        {"acc_z", "-0,5", acceleration<AXIS_Z>, 0},
        {"vmax_y", "-3", max_speed<AXIS_Y>, 20},
        // Below the start speed while the axis accelerates: the ramp would have to fall to it.
        {"vmax_x", "2,5", max_speed<AXIS_X>, 40},
        {"vstart_z", "nan", start_speed<AXIS_Z>, 2, true},
        {"acc_x", "inf", acceleration<AXIS_X>, 500, true},
        {"vmax_z", "-INF", max_speed<AXIS_Z>, 20, true},
        {"x_gab", "0", [](const Machine& m) { return m.state.table_x; }, 150},
        {"y_gab", "-10", [](const Machine& m) { return m.state.table_y; }, 150},
        {"z_gab", "0", [](const Machine& m) { return m.state.table_z; }, 50},
        {"x_gab", "1,5", [](const Machine& m) { return m.state.table_x; }, 150, true},
        {"y_gab", "99999999999", [](const Machine& m) { return m.state.table_y; }, 150, true},
        {"z_gab", "x", [](const Machine& m) { return m.state.table_z; }, 50, true},
        {"st/dir", "2", step_dir, 0, true, kDefault},
        {"st/dir", "-1", step_dir, 0, true, kDefault},
        {"st/dir", "yes", step_dir, 0, true, kDefault},
        {"gab", "", table_watch, 0, true, kDefault},
        {"xstep", "0", [](const Machine& m) { return m.state.step_mask[AXIS_X]; }, 16, true,
         kDefault},
        {"ystep", "9", [](const Machine& m) { return m.state.step_mask[AXIS_Y]; }, 4, true,
         kDefault},
        {"zstep", "-1", [](const Machine& m) { return m.state.step_mask[AXIS_Z]; }, 1, true,
         kDefault},
        {"xdir", "x", [](const Machine& m) { return m.state.dir_mask[AXIS_X]; }, 32, true,
         kDefault},
    };
    return cases;
}

// cfg.ini with the key's line holding `value`, or that line added.
std::string cfg_with(const std::string& key, const std::string& value) {
    std::string cfg = kGoodCfg;
    const std::size_t at = cfg.find("\n" + key + "=");
    if (at == std::string::npos) {
        return cfg + key + "=" + value + "\n";
    }
    cfg.replace(at + 1, cfg.find('\n', at + 1) - at - 1, key + "=" + value);
    return cfg;
}

class Settings {
  public:
    Settings()
        : machine(forms, host, folder.path(),
                  [] { return std::unique_ptr<TLptPortConnection>{}; }) {
        folder.write("cfg.ini", kGoodCfg);
        load_cfg(machine);
    }

    // The operator was told that the key's value was refused, and what took its place.
    bool told_of(const std::string& key, const std::string& replaced) const {
        for (const std::string& line : host.transcript()) {
            if (line.starts_with("message: Значение " + key + " = ") &&
                line.find("не принято") != std::string::npos && line.ends_with(replaced)) {
                return true;
            }
        }
        return false;
    }

    TempFolder folder;
    Forms forms;
    HeadlessHost host;
    Machine machine;
};

TEST(SettingsRefusal, ACfgIniValueTheMachineCannotUseIsRefusedAndSaysWhatStays) {
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.key + "=" + c.value);
        Settings t;
        ASSERT_TRUE(t.host.transcript().empty());
        t.folder.write("cfg.ini", cfg_with(c.key, c.value));
        load_cfg(t.machine);
        EXPECT_TRUE(t.told_of(c.key, c.replaced));
        EXPECT_EQ(t.host.transcript().size(), 1u);
        EXPECT_EQ(c.kept(t.machine), c.expected);
    }
}

TEST(SettingsRefusal, AtStartUpARefusedValueTakesTheKeysDefault) {
    Forms forms;
    HeadlessHost host;
    TempFolder folder;
    folder.write("cfg.ini", "[SOME]\nitx=0\nity=nan\nx_gab=-5\nly_y=1e6\nst/dir=2\nxstep=9\n");
    Machine m(forms, host, folder.path(), [] { return std::unique_ptr<TLptPortConnection>{}; });
    load_cfg(m);
    EXPECT_EQ(m.state.steps_per_mm[AXIS_X], 400);
    EXPECT_EQ(m.state.steps_per_mm[AXIS_Y], 400);
    EXPECT_EQ(m.state.table_x, 100);
    EXPECT_EQ(m.state.backlash_mm[AXIS_Y], 0);
    EXPECT_FALSE(m.form.CheckBox20.checked());
    EXPECT_EQ(m.state.step_mask[AXIS_X], 16);
    EXPECT_EQ(m.form.Edit6.text(), "100");
    EXPECT_EQ(m.form.Edit2.text(), "400");
    const std::vector<std::string> told = {
        "message: Значение x_gab = «-5» не принято: размер стола должен быть больше нуля. Взято "
        "значение по умолчанию.",
        "message: Значение itx = «0» не принято: число шагов на мм должно быть по модулю не меньше "
        "1: иначе шаг на скорости 0,6 мм/с ждёт дольше 3 с, а короткий ход не делает ни одного "
        "шага. Взято значение по умолчанию.",
        "message: Значение ity = «nan» не принято: это не число. Взято значение по умолчанию.",
        "message: Значение ly_y = «1e6» не принято: люфт больше размера стола. Оставлено прежнее.",
        "message: Значение st/dir = «2» не принято: допустимы только 0 и 1. Взято значение по "
        "умолчанию.",
        "message: Значение xstep = «9» не принято: номер линии данных должен быть от 1 до 8. Взято "
        "значение по умолчанию.",
    };
    EXPECT_EQ(host.transcript(), told);
}

TEST(SettingsRefusal, AnEditValueTheMachineCannotUseIsNotSavedAndTheOldOneStays) {
    for (const Refusal& c : refusals()) {
        if (c.file_only) {
            continue;
        }
        SCOPED_TRACE(c.key + "=" + c.value);
        Settings t;
        MainForm& f = t.machine.form;
        const std::map<std::string, Edit*> edits = {
            {"itx", &f.Edit1},         {"ity", &f.Edit2},   {"itz", &f.Edit3},
            {"x_gab", &f.Edit6},       {"y_gab", &f.Edit7}, {"z_gab", &f.Edit8},
            {"ly_x", &f.ly_x},         {"ly_y", &f.ly_y},   {"ly_z", &f.ly_z},
            {"vstart_y", &f.vstart_y}, {"acc_z", &f.acc_z}, {"vmax_y", &f.vmax_y},
            {"vmax_x", &f.vmax_x},
        };
        Edit& edit = *edits.at(c.key);
        const std::string shown = edit.text();
        edit.set_text(c.value);
        save_cfg(t.machine);
        EXPECT_TRUE(t.told_of(c.key, kPrevious));
        EXPECT_EQ(c.kept(t.machine), c.expected);
        EXPECT_EQ(edit.text(), shown);
        // The file still holds the old value: a fresh load gives it back without a word.
        Settings reloaded;
        reloaded.folder.write("cfg.ini", t.folder.read("cfg.ini"));
        load_cfg(reloaded.machine);
        EXPECT_EQ(c.kept(reloaded.machine), c.expected);
        EXPECT_TRUE(reloaded.host.transcript().empty());
    }
}

}  // namespace
}  // namespace mirtak
