#include "core/config.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/number_text.h"
#include "common/platform_error.h"
#include "core/edit_number.h"
#include "core/ini_file.h"
#include "core/message.h"
#include "core/settings_limits.h"
#include "core/settings_lock.h"

namespace mirtak {

namespace {

constexpr std::string_view kCfgSection = "SOME";
constexpr std::string_view kRezSection = "rez";
constexpr std::string_view kCfgMissing = "Фай конфигурации отсутствует";

// The missing cfg.ini's message names the path looked for on its second line: the folder the
// program took is then plain to see.
void report_missing_cfg(Machine& m) {
    show_message(m, std::string(kCfgMissing) + "\n" + m.cfg_path().string());
}

// A file to be read or written: present, or in a place that cannot be looked at, where the read or
// write then reports the real reason.
bool file_present(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) || ec;
}

// The pixel width of the work table bitmap that the larger table travel fills.
constexpr long double kTablePixels = 2000;

// A float of cfg.ini: the general form with either separator (the file may have been written under
// another locale); unreadable gives the default.
double read_float(const IniDocument& ini, std::string_view key, double fallback) {
    const std::optional<std::string> text = ini.value(kCfgSection, key);
    if (!text) {
        return fallback;
    }
    try {
        return parse_settings_float(*text);
    } catch (const ConversionError&) {
        return fallback;
    }
}

std::int32_t read_integer(const IniDocument& ini, std::string_view key, std::int32_t fallback) {
    const std::optional<std::string> text = ini.value(kCfgSection, key);
    if (!text) {
        return fallback;
    }
    try {
        return parse_edit_integer(*text);
    } catch (const ConversionError&) {
        return fallback;
    }
}

bool read_bool(const IniDocument& ini, std::string_view key, bool fallback) {
    return read_integer(ini, key, fallback ? 1 : 0) != 0;
}

// A pin key names data line 1..8; the mask is the bit of that line. A number outside 1..8 names
// no line of the port and would give a mask that shifts out of the byte or collides with the
// spindle bit in a way no wiring can mean, so it is treated like an unreadable value: the key's
// default line.
int read_pin_mask(const IniDocument& ini, std::string_view key, int default_line) {
    int line = read_integer(ini, key, default_line);
    if (line < 1 || line > 8) {
        line = default_line;
    }
    return 1 << (line - 1);
}

void write_float(const Machine& m, std::string_view key, double value) {
    write_ini_value(m.cfg_path(), kCfgSection, key,
                    format_general(value, locale_decimal_separator()));
}

void write_integer(const Machine& m, std::string_view key, std::int32_t value) {
    write_ini_value(m.cfg_path(), kCfgSection, key, std::to_string(value));
}

void write_bool(const Machine& m, std::string_view key, bool value) {
    write_ini_value(m.cfg_path(), kCfgSection, key, value ? "1" : "0");
}

AxisTable<Edit*> steps_edits(MainForm& f) {
    return {&f.Edit1, &f.Edit2, &f.Edit3};
}
AxisTable<Edit*> table_edits(MainForm& f) {
    return {&f.Edit6, &f.Edit7, &f.Edit8};
}
AxisTable<Edit*> backlash_edits(MainForm& f) {
    return {&f.ly_x, &f.ly_y, &f.ly_z};
}

std::int32_t& table_size(MachineState& s, int axis) {
    return axis == AXIS_X ? s.table_x : axis == AXIS_Y ? s.table_y : s.table_z;
}

void show_manual_speed(Machine& m) {
    m.form.Label46.set_caption(format_fixed4(speed_ru(m), locale_decimal_separator()));
}

// Without a readable cfg.ini the machine would keep a geometry of zeros, with which no step can
// be paced and no grid drawn. It takes the values the settings edits show instead (the form's
// 400 steps per mm, 150 x 150 x 50 mm, no backlash), as "Применить/сохранить" would.
void take_settings_edits(Machine& m) {
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        m.state.steps_per_mm[axis] = edit_number(*steps_edits(m.form)[axis]);
        table_size(m.state, axis) = edit_integer(*table_edits(m.form)[axis]);
        m.state.backlash_mm[axis] = edit_number(*backlash_edits(m.form)[axis]);
    }
    show_manual_speed(m);
    mashtab_stola(m);
}

// The job file of each tab and the kind of job, kept in rez.ini under keys of their own so that
// the next start opens where the operator left off.
struct LastChoiceKey {
    std::string_view key;
    std::string (*value)(const MainForm& f);
    void (*restore)(MainForm& f, const std::string& value);
};

constexpr LastChoiceKey kLastChoiceKeys[] = {
    {"file_dxf", [](const MainForm& f) { return f.name_files.text(); },
     [](MainForm& f, const std::string& v) { f.name_files.set_text(v); }},
    {"file_gbr", [](const MainForm& f) { return f.Edit15.text(); },
     [](MainForm& f, const std::string& v) { f.Edit15.set_text(v); }},
    // The kind by its item's text; choosing it runs the box's change handler, which shows the
    // kind's job button, as the operator's choice does.
    {"program", [](const MainForm& f) { return f.Programs.text(); },
     [](MainForm& f, const std::string& v) {
         const std::vector<std::string>& items = f.Programs.items();
         const auto it = std::find(items.begin(), items.end(), v);
         if (it != items.end()) {
             f.Programs.operator_choose(static_cast<int>(it - items.begin()));
         }
     }},
};

}  // namespace

void load_last_job_choice(Machine& m) {
    if (!file_present(m.rez_path())) {
        return;
    }
    const IniDocument ini = read_ini_file(m.rez_path());
    for (const LastChoiceKey& k : kLastChoiceKeys) {
        if (const std::optional<std::string> v = ini.value(kRezSection, k.key)) {
            k.restore(m.form, *v);
        }
    }
}

void save_last_job_choice(Machine& m) {
    // Only what differs from what the start took is written, so a run that changed nothing leaves
    // the file alone, and one without rez.ini creates it only for a choice that was made.
    IniDocument ini;
    if (file_present(m.rez_path())) {
        ini = read_ini_file(m.rez_path());
    }
    const MainForm initial;
    for (const LastChoiceKey& k : kLastChoiceKeys) {
        const std::string now = k.value(m.form);
        if (now != ini.read_string(kRezSection, k.key, k.value(initial))) {
            write_ini_value(m.rez_path(), kRezSection, k.key, now);
        }
    }
}

double speed_ru(const Machine& m) {
    const long double p = m.form.TrackBar1.position();
    return static_cast<double>(std::nearbyint(p * p / 700 / 0.001L) * 0.001L);
}

void mashtab_stola(Machine& m) {
    const std::int32_t larger =
        m.state.table_x > m.state.table_y ? m.state.table_x : m.state.table_y;
    // The grid is drawn table_scale pixels per mm: a table of 4000 mm or more would round to 0, and
    // a table of 0 mm would divide by zero, so the scale is kept at 1 or more.
    long double scale = 1;
    if (larger > 0) {
        scale = std::nearbyint(kTablePixels / larger);
    }
    m.state.table_scale = scale < 1 ? 1 : static_cast<std::int32_t>(scale);
}

void load_cfg(Machine& m) {
    if (!file_present(m.cfg_path())) {
        report_missing_cfg(m);
        take_settings_edits(m);
        return;
    }
    IniDocument ini;
    try {
        ini = read_ini_file(m.cfg_path());
    } catch (const FileError& e) {
        m.host.error_box(e.what());
        take_settings_edits(m);
        return;
    }
    const char separator = locale_decimal_separator();
    MachineState& s = m.state;
    MainForm& f = m.form;

    const AxisTable<std::string_view> steps_keys{"itx", "ity", "itz"};
    const AxisTable<std::string_view> table_keys{"x_gab", "y_gab", "z_gab"};
    const AxisTable<std::string_view> backlash_keys{"ly_x", "ly_y", "ly_z"};
    // A value the machine cannot work with is refused, naming its key: the value in effect stays,
    // or the key's default at start-up, when nothing is in effect yet.
    const auto accept = [&m](const std::string& refusal, auto& value, auto candidate, auto fallback,
                             bool old_usable) {
        if (refusal.empty()) {
            value = candidate;
            return;
        }
        show_message(m, refusal);
        if (!old_usable) {
            value = fallback;
        }
    };
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        std::int32_t& table = table_size(s, axis);
        const std::int32_t candidate = read_integer(ini, table_keys[axis], 100);
        accept(table_size_refusal(table_keys[axis], candidate), table, candidate, 100,
               table_size_refusal(table_keys[axis], table).empty());
        table_edits(f)[axis]->set_text(std::to_string(table));
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        const std::int32_t table = table_size(s, axis);
        double& steps = s.steps_per_mm[axis];
        const double candidate = read_float(ini, steps_keys[axis], 400);
        accept(steps_per_mm_refusal(steps_keys[axis], candidate, table), steps, candidate, 400.0,
               steps_per_mm_refusal(steps_keys[axis], steps, table).empty());
        steps_edits(f)[axis]->set_text(format_fixed4(steps, separator));
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        const std::int32_t table = table_size(s, axis);
        double& backlash = s.backlash_mm[axis];
        const double candidate = read_float(ini, backlash_keys[axis], 0);
        accept(backlash_refusal(backlash_keys[axis], candidate, table), backlash, candidate, 0.0,
               backlash_refusal(backlash_keys[axis], backlash, table).empty());
        backlash_edits(f)[axis]->set_text(format_general(backlash, separator));
    }
    show_manual_speed(m);

    f.CheckBox20.set_checked(read_bool(ini, "st/dir", false));
    f.CheckBox18.set_checked(read_bool(ini, "konech", false));
    f.CheckBox12.set_checked(read_bool(ini, "ful_st", false));
    f.CheckBox19.set_checked(read_bool(ini, "gab", false));
    f.CheckBox16.set_checked(read_bool(ini, "off_move", false));

    s.step_mask[AXIS_X] = read_pin_mask(ini, "xstep", 5);
    s.step_mask[AXIS_Y] = read_pin_mask(ini, "ystep", 3);
    s.step_mask[AXIS_Z] = read_pin_mask(ini, "zstep", 1);
    s.dir_mask[AXIS_X] = read_pin_mask(ini, "xdir", 6);
    s.dir_mask[AXIS_Y] = read_pin_mask(ini, "ydir", 4);
    s.dir_mask[AXIS_Z] = read_pin_mask(ini, "zdir", 2);

    mashtab_stola(m);
}

void save_cfg(Machine& m) {
    if (!file_present(m.cfg_path())) {
        report_missing_cfg(m);
        return;
    }
    const SettingsSaveLock lock(m.cfg_path());
    if (!lock.refusal().empty()) {
        show_message(m, lock.refusal());
        return;
    }
    MachineState& s = m.state;
    MainForm& f = m.form;

    // Each value is taken and each key written as it comes, so a text that does not convert stops
    // here with what came before it already in effect and on disk.
    // A value the machine cannot work with is refused, naming its key; the value in effect stays
    // and the edit shows it again.
    const char separator = locale_decimal_separator();
    const AxisTable<std::string_view> steps_keys{"itx", "ity", "itz"};
    const AxisTable<std::string_view> table_keys{"x_gab", "y_gab", "z_gab"};
    const AxisTable<double> old_steps = s.steps_per_mm;
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        s.steps_per_mm[axis] = edit_number(*steps_edits(f)[axis]);
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        const std::int32_t table = edit_integer(*table_edits(f)[axis]);
        if (const std::string refusal = table_size_refusal(table_keys[axis], table);
            !refusal.empty()) {
            show_message(m, refusal);
            table_edits(f)[axis]->set_text(std::to_string(table_size(s, axis)));
        } else {
            table_size(s, axis) = table;
        }
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        if (const std::string refusal =
                steps_per_mm_refusal(steps_keys[axis], s.steps_per_mm[axis], table_size(s, axis));
            !refusal.empty()) {
            show_message(m, refusal);
            s.steps_per_mm[axis] = old_steps[axis];
            steps_edits(f)[axis]->set_text(format_fixed4(old_steps[axis], separator));
        }
    }
    write_float(m, "itx", s.steps_per_mm[AXIS_X]);
    write_float(m, "ity", s.steps_per_mm[AXIS_Y]);
    write_float(m, "itz", s.steps_per_mm[AXIS_Z]);
    write_integer(m, "x_gab", s.table_x);
    write_integer(m, "y_gab", s.table_y);
    write_integer(m, "z_gab", s.table_z);

    const AxisTable<std::string_view> backlash_keys{"ly_x", "ly_y", "ly_z"};
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        const double backlash = edit_number(*backlash_edits(f)[axis]);
        if (const std::string refusal =
                backlash_refusal(backlash_keys[axis], backlash, table_size(s, axis));
            !refusal.empty()) {
            show_message(m, refusal);
            backlash_edits(f)[axis]->set_text(format_general(s.backlash_mm[axis], separator));
        } else {
            s.backlash_mm[axis] = backlash;
        }
        write_float(m, backlash_keys[axis], s.backlash_mm[axis]);
    }

    write_bool(m, "st/dir", f.CheckBox20.checked());
    write_bool(m, "konech", f.CheckBox18.checked());
    write_bool(m, "ful_st", f.CheckBox12.checked());
    write_bool(m, "gab", f.CheckBox19.checked());
    write_bool(m, "off_move", f.CheckBox16.checked());

    mashtab_stola(m);
}

void get_rejim(Machine& m) {
    MachineState& s = m.state;
    const MainForm& f = m.form;
    s.work_speed = edit_number(f.e_sped);
    s.rapid_speed = edit_number(f.e_sped2);
    s.travel_height = edit_number(f.e_pero);
    s.z_rapid_speed = edit_number(f.e_sped_up);
    s.z_work_speed = edit_number(f.e_sped_dow);
}

}  // namespace mirtak
