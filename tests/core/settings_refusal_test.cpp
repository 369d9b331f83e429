// Settings with which the machine would misbehave are refused, naming their key, and the value in
// effect stays: from cfg.ini when it is loaded, and from the settings edits when they are saved.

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

// Puts one table of bad settings through two entrances, a cfg.ini that is loaded and an edit that
// is saved. A fresh Settings loads kGoodCfg first, so that a value is in effect before the bad one
// arrives; the test then looks for the key in the host's transcript and reads the state through
// the case's own accessor. One test skips that first load, to show what a refused value falls back
// to.
constexpr const char* kGoodCfg =
    "[SOME]\nitx=400\nity=400\nitz=400\nx_gab=150\ny_gab=150\nz_gab=50\nly_x=0.5\nly_y=0\nly_z=0\n";

struct Refusal {
    std::string key;
    std::string value;  // as cfg.ini or the edit gives it
    std::function<double(const MachineState&)> kept;
    double expected;
    bool file_only = false;  // a text no edit takes
};

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> cases = {
        {"itx", "0", [](const MachineState& s) { return s.steps_per_mm[AXIS_X]; }, 400},
        {"itx", "4000000000", [](const MachineState& s) { return s.steps_per_mm[AXIS_X]; }, 400},
        {"ity", "1e300", [](const MachineState& s) { return s.steps_per_mm[AXIS_Y]; }, 400, true},
        {"itz", "-50000000", [](const MachineState& s) { return s.steps_per_mm[AXIS_Z]; }, 400},
        {"ly_x", "1000000", [](const MachineState& s) { return s.backlash_mm[AXIS_X]; }, 0.5},
        {"ly_z", "-51", [](const MachineState& s) { return s.backlash_mm[AXIS_Z]; }, 0},
        {"x_gab", "0", [](const MachineState& s) { return s.table_x; }, 150},
        {"y_gab", "-10", [](const MachineState& s) { return s.table_y; }, 150},
        {"z_gab", "0", [](const MachineState& s) { return s.table_z; }, 50},
    };
    return cases;
}

// Members are built in the order they are declared, so folder, forms and host must stay above
// machine, which is constructed from them and destroyed before them. The connection factory yields
// null, as these tests need no port.
class Settings {
  public:
    Settings()
        : machine(forms, host, folder.path(),
                  [] { return std::unique_ptr<TLptPortConnection>{}; }) {
        folder.write("cfg.ini", kGoodCfg);
        load_cfg(machine);
    }

    // The key must open the message and be followed by " = ", so a mention further on does not
    // count. The whole transcript is searched, back to the constructor's own load.
    bool told_of(const std::string& key) const {
        for (const std::string& line : host.transcript()) {
            if (line.find("message: Значение " + key + " = ") == 0 &&
                line.find("не принято") != std::string::npos) {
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

TEST(SettingsRefusal, ACfgIniValueTheMachineCannotUseIsRefusedAndTheOldOneStays) {
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.key + "=" + c.value);
        Settings t;
        std::string cfg = kGoodCfg;
        // The leading newline ties the match to the start of a line, and + 1 steps past it. For
        // itx the newline is at 6, so at is 7 and the 7 characters of itx=400 are replaced.
        const std::size_t at = cfg.find("\n" + c.key + "=") + 1;
        cfg.replace(at, cfg.find('\n', at) - at, c.key + "=" + c.value);
        t.folder.write("cfg.ini", cfg);
        load_cfg(t.machine);
        EXPECT_TRUE(t.told_of(c.key));
        EXPECT_EQ(c.kept(t.machine.state), c.expected);
    }
}

TEST(SettingsRefusal, AtStartUpARefusedValueTakesTheKeysDefault) {
    Forms forms;
    HeadlessHost host;
    TempFolder folder;
    folder.write("cfg.ini", "[SOME]\nitx=0\nx_gab=-5\nly_y=1e6\n");
    Machine m(forms, host, folder.path(), [] { return std::unique_ptr<TLptPortConnection>{}; });
    load_cfg(m);
    // No good file was loaded before, so the defaults 400, 100 and 0 show up; the 100 differs from
    // kGoodCfg's 150.
    EXPECT_EQ(m.state.steps_per_mm[AXIS_X], 400);
    EXPECT_EQ(m.state.table_x, 100);
    EXPECT_EQ(m.state.backlash_mm[AXIS_Y], 0);
    EXPECT_EQ(m.form.Edit6.text(), "100");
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
            {"itx", &f.Edit1},   {"ity", &f.Edit2},   {"itz", &f.Edit3},
            {"x_gab", &f.Edit6}, {"y_gab", &f.Edit7}, {"z_gab", &f.Edit8},
            {"ly_x", &f.ly_x},   {"ly_y", &f.ly_y},   {"ly_z", &f.ly_z},
        };
        // at() throws for a key missing from the map, so a new case that an edit can take needs
        // its edit listed here.
        Edit& edit = *edits.at(c.key);
        const std::string shown = edit.text();
        edit.set_text(c.value);
        save_cfg(t.machine);
        EXPECT_TRUE(t.told_of(c.key));
        EXPECT_EQ(c.kept(t.machine.state), c.expected);
        EXPECT_EQ(edit.text(), shown);
        // The file still holds the old value: a fresh load gives it back without a word.
        Settings reloaded;
        reloaded.folder.write("cfg.ini", t.folder.read("cfg.ini"));
        load_cfg(reloaded.machine);
        EXPECT_EQ(c.kept(reloaded.machine.state), c.expected);
        EXPECT_FALSE(reloaded.told_of(c.key));
    }
}

}  // namespace
}  // namespace mirtak
