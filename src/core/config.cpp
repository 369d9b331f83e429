#include "core/config.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "common/number_text.h"
#include "common/platform_error.h"
#include "core/edit_number.h"
#include "core/ini_file.h"
#include "core/message.h"
#include "core/saved_port.h"
#include "core/settings_file.h"
#include "core/settings_limits.h"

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

// One key of cfg.ini as the machine takes it: a float in the general form with either separator
// (the file may have been written under another locale), or a whole number. A key the file lacks
// gives its default without a word. A text that does not read, or a value that `fault` finds the
// machine cannot work with, is refused and the operator told, naming the key: the value in effect
// stays where there is one
// (`in_effect`) that the machine can use, else the key's default is taken.
template <typename T, typename Fault>
T read_setting(Machine& m, const IniDocument& ini, std::string_view key, T fallback, Fault fault,
               const T* in_effect) {
    const std::optional<std::string> text = ini.value(kCfgSection, key);
    if (!text) {
        return fallback;
    }
    T value{};
    std::string reason;
    try {
        if constexpr (std::is_same_v<T, double>) {
            value = parse_settings_float(*text);
        } else {
            value = parse_edit_integer(*text);
        }
        reason = fault(value);
    } catch (const ConversionError&) {
        reason = std::is_same_v<T, double> ? kNotANumber : kNotAWholeNumber;
    }
    if (reason.empty()) {
        return value;
    }
    const bool keep = in_effect != nullptr && fault(*in_effect).empty();
    show_message(m, refusal_message(key, *text, reason,
                                    keep ? Replacement::previous : Replacement::key_default));
    return keep ? *in_effect : fallback;
}

// A switch of cfg.ini: 0 or 1; anything else is refused, and the switch is off, as when absent.
bool read_switch(Machine& m, const IniDocument& ini, std::string_view key) {
    return read_setting<std::int32_t>(m, ini, key, 0, switch_fault, nullptr) != 0;
}

// A pin key names data line 1..8; the mask is the bit of that line. A number outside 1..8 names
// no line of the port and would give a mask that shifts out of the byte or collides with the
// spindle bit in a way no wiring can mean: it is refused, and the key's default line taken.
int read_pin_mask(Machine& m, const IniDocument& ini, std::string_view key, int default_line) {
    const std::int32_t line =
        read_setting<std::int32_t>(m, ini, key, default_line, pin_line_fault, nullptr);
    return 1 << (line - 1);
}

void set_float(IniDocument& ini, std::string_view key, double value) {
    ini.set(kCfgSection, key, format_general(value, locale_decimal_separator()));
}

void set_integer(IniDocument& ini, std::string_view key, std::int32_t value) {
    ini.set(kCfgSection, key, std::to_string(value));
}

void set_bool(IniDocument& ini, std::string_view key, bool value) {
    ini.set(kCfgSection, key, value ? "1" : "0");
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

// The ramp settings of each axis: cfg.ini's keys, the settings tab's edits, the machine's values.
struct RampSetting {
    AxisTable<std::string_view> keys;
    AxisTable<Edit MainForm::*> edits;
    AxisTable<double> MachineCondition::*values;
    double fallback;
};

constexpr RampSetting kStartSpeed{{"vstart_x", "vstart_y", "vstart_z"},
                                  {&MainForm::vstart_x, &MainForm::vstart_y, &MainForm::vstart_z},
                                  &MachineCondition::start_speed,
                                  2.0};
constexpr RampSetting kAcceleration{{"acc_x", "acc_y", "acc_z"},
                                    {&MainForm::acc_x, &MainForm::acc_y, &MainForm::acc_z},
                                    &MachineCondition::acceleration,
                                    0.0};
constexpr RampSetting kMaxSpeed{{"vmax_x", "vmax_y", "vmax_z"},
                                {&MainForm::vmax_x, &MainForm::vmax_y, &MainForm::vmax_z},
                                &MachineCondition::max_speed,
                                20.0};

std::int32_t& table_size(MachineState& s, int axis) {
    return axis == AXIS_X ? s.table_x : axis == AXIS_Y ? s.table_y : s.table_z;
}

void show_manual_speed(Machine& m) {
    m.form.Label46.set_caption(format_fixed4(speed_ru(m), locale_decimal_separator()));
}

// One ramp value of the settings tab into the machine and into cfg.ini's text; a value the machine
// cannot work with is refused, naming its key, and the value in effect stays.
template <typename Fault>
void take_ramp_value(Machine& m, IniDocument& ini, const RampSetting& setting, int axis,
                     Fault fault) {
    Edit& edit = m.form.*(setting.edits[axis]);
    double& value = (m.state.*(setting.values))[axis];
    const double taken = edit_number(edit);
    if (const std::string reason = fault(taken); !reason.empty()) {
        show_message(
            m, refusal_message(setting.keys[axis], edit.text(), reason, Replacement::previous));
        edit.set_text(format_general(value, locale_decimal_separator()));
    } else {
        value = taken;
    }
    set_float(ini, setting.keys[axis], value);
}

// The start speed, acceleration and maximum speed of each axis, the maximum held to the start
// speed and acceleration just taken.
void take_ramp_settings(Machine& m, IniDocument& ini) {
    MachineState& s = m.state;
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        take_ramp_value(m, ini, kStartSpeed, axis, ramp_value_fault);
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        take_ramp_value(m, ini, kAcceleration, axis, ramp_value_fault);
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        take_ramp_value(m, ini, kMaxSpeed, axis, [&s, axis](double v) {
            return max_speed_fault(v, s.start_speed[axis], s.acceleration[axis]);
        });
    }
}

// The ramp values of each axis from cfg.ini, shown in their edits. A maximum speed refused, or
// missing, under a start speed above its default takes the start speed, so that the two always
// agree.
void load_ramp_settings(Machine& m, const IniDocument& ini) {
    MachineState& s = m.state;
    const char separator = locale_decimal_separator();
    const auto read = [&](const RampSetting& setting, int axis, double fallback, auto fault) {
        double& value = (s.*(setting.values))[axis];
        value = read_setting(m, ini, setting.keys[axis], fallback, fault, &value);
        (m.form.*(setting.edits[axis])).set_text(format_general(value, separator));
    };
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        read(kStartSpeed, axis, kStartSpeed.fallback, ramp_value_fault);
        read(kAcceleration, axis, kAcceleration.fallback, ramp_value_fault);
        const double start = s.start_speed[axis];
        const double acceleration = s.acceleration[axis];
        read(kMaxSpeed, axis, std::max(kMaxSpeed.fallback, start),
             [start, acceleration](double v) { return max_speed_fault(v, start, acceleration); });
    }
}

// The settings tab into the machine and into the text of cfg.ini, in the order of a save. Each
// value is taken as it comes, so a text that does not convert stops here with what came before it
// in effect. A value the machine cannot work with is refused, naming its key; the value in effect
// stays and the edit shows it again.
void take_settings(Machine& m, IniDocument& ini) {
    MachineState& s = m.state;
    MainForm& f = m.form;
    const char separator = locale_decimal_separator();
    const AxisTable<std::string_view> steps_keys{"itx", "ity", "itz"};
    const AxisTable<std::string_view> table_keys{"x_gab", "y_gab", "z_gab"};
    const AxisTable<double> old_steps = s.steps_per_mm;
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        s.steps_per_mm[axis] = edit_number(*steps_edits(f)[axis]);
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        Edit& edit = *table_edits(f)[axis];
        const std::int32_t table = edit_integer(edit);
        if (const std::string fault = table_size_fault(table); !fault.empty()) {
            show_message(
                m, refusal_message(table_keys[axis], edit.text(), fault, Replacement::previous));
            edit.set_text(std::to_string(table_size(s, axis)));
        } else {
            table_size(s, axis) = table;
        }
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        Edit& edit = *steps_edits(f)[axis];
        if (const std::string fault = steps_per_mm_fault(s.steps_per_mm[axis], table_size(s, axis));
            !fault.empty()) {
            show_message(
                m, refusal_message(steps_keys[axis], edit.text(), fault, Replacement::previous));
            s.steps_per_mm[axis] = old_steps[axis];
            edit.set_text(format_fixed4(old_steps[axis], separator));
        }
    }
    set_float(ini, "itx", s.steps_per_mm[AXIS_X]);
    set_float(ini, "ity", s.steps_per_mm[AXIS_Y]);
    set_float(ini, "itz", s.steps_per_mm[AXIS_Z]);
    set_integer(ini, "x_gab", s.table_x);
    set_integer(ini, "y_gab", s.table_y);
    set_integer(ini, "z_gab", s.table_z);

    const AxisTable<std::string_view> backlash_keys{"ly_x", "ly_y", "ly_z"};
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        Edit& edit = *backlash_edits(f)[axis];
        const double backlash = edit_number(edit);
        if (const std::string fault = backlash_fault(backlash, table_size(s, axis));
            !fault.empty()) {
            show_message(
                m, refusal_message(backlash_keys[axis], edit.text(), fault, Replacement::previous));
            edit.set_text(format_general(s.backlash_mm[axis], separator));
        } else {
            s.backlash_mm[axis] = backlash;
        }
        set_float(ini, backlash_keys[axis], s.backlash_mm[axis]);
    }

    take_ramp_settings(m, ini);

    set_bool(ini, "st/dir", f.CheckBox20.checked());
    set_bool(ini, "konech", f.CheckBox18.checked());
    set_bool(ini, "ful_st", f.CheckBox12.checked());
    set_bool(ini, "gab", f.CheckBox19.checked());
    set_bool(ini, "off_move", f.CheckBox16.checked());
    save_chosen_port(f, ini, kCfgSection);
}

// "Применить/сохранить" while cfg.ini has not been read reads it again instead of saving: the tab
// then shows its own values, not the machine's, and saving them would write over the file that
// could not be read. Once it reads, the machine may move.
void read_cfg_again(Machine& m) {
    load_cfg(m);
    if (!m.state.settings_unread) {
        show_message(m,
                     "Настройки прочитаны из «" + m.cfg_path().string() + "»: движение разрешено.");
    }
}

// Without a readable cfg.ini the machine would keep a geometry of zeros, with which no grid can be
// drawn and no table shown. It takes the values the settings edits show instead (the form's 400
// steps per mm, 150 x 150 x 50 mm, no backlash, no ramps), as "Применить/сохранить" would; no
// motion runs on them (settings_unread).
void take_settings_edits(Machine& m) {
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        m.state.steps_per_mm[axis] = edit_number(*steps_edits(m.form)[axis]);
        table_size(m.state, axis) = edit_integer(*table_edits(m.form)[axis]);
        m.state.backlash_mm[axis] = edit_number(*backlash_edits(m.form)[axis]);
        for (const RampSetting* setting : {&kStartSpeed, &kAcceleration, &kMaxSpeed}) {
            (m.state.*(setting->values))[axis] = edit_number(m.form.*(setting->edits[axis]));
        }
    }
    show_manual_speed(m);
    mashtab_stola(m);
}

// The job file of each tab and the kind of job, kept in rez.ini under keys of their own so that
// the next start opens where the operator left off.
struct LastChoiceKey {
    std::string_view key;
    bool names_file;
    std::string (*value)(const MainForm& f);
    void (*restore)(MainForm& f, const std::string& value);
};

constexpr LastChoiceKey kLastChoiceKeys[] = {
    {"file_dxf", true, [](const MainForm& f) { return f.name_files.text(); },
     [](MainForm& f, const std::string& v) { f.name_files.set_text(v); }},
    {"file_gbr", true, [](const MainForm& f) { return f.Edit15.text(); },
     [](MainForm& f, const std::string& v) { f.Edit15.set_text(v); }},
    {"file_gcode", true, [](const MainForm& f) { return f.name_gcode.text(); },
     [](MainForm& f, const std::string& v) { f.name_gcode.set_text(v); }},
    {"gcode_chord", false, [](const MainForm& f) { return f.E_gcode_chord.text(); },
     [](MainForm& f, const std::string& v) { f.E_gcode_chord.set_text(v); }},
    // The kind by its item's text; choosing it runs the box's change handler, which shows the
    // kind's job button, as the operator's choice does.
    {"program", false, [](const MainForm& f) { return f.Programs.text(); },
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
    const IniDocument ini = read_settings_file(m.rez_path());
    for (const LastChoiceKey& k : kLastChoiceKeys) {
        if (const std::optional<std::string> v = ini.value(kRezSection, k.key)) {
            k.restore(m.form, *v);
        }
    }
}

void save_last_job_choice(Machine& m) {
    // Only what differs from what the start took is written, so a run that changed nothing leaves
    // the file alone, and one without rez.ini creates it only for a choice that was made.
    SettingsFileSave save(m.rez_path());
    if (!save.refusal().empty()) {
        show_message(m, save.refusal());
        return;
    }
    IniDocument& ini = save.document();
    const MainForm initial;
    for (const LastChoiceKey& k : kLastChoiceKeys) {
        const std::string now = k.value(m.form);
        if (now != ini.read_string(kRezSection, k.key, k.value(initial))) {
            ini.set(kRezSection, k.key, now);
        }
    }
    if (save.changed()) {
        save.write();
    }
}

void anchor_job_files(const std::filesystem::path& rez, const std::filesystem::path& base) {
    SettingsFileSave save(rez);
    if (!save.refusal().empty()) {
        return;
    }
    IniDocument& ini = save.document();
    const std::filesystem::path folder = std::filesystem::absolute(base);
    for (const LastChoiceKey& k : kLastChoiceKeys) {
        const std::optional<std::string> name = ini.value(kRezSection, k.key);
        if (!k.names_file || !name || name->empty() ||
            !std::filesystem::path(*name).is_relative()) {
            continue;
        }
        const std::filesystem::path file = (folder / *name).lexically_normal();
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            ini.set(kRezSection, k.key, file.string());
        }
    }
    if (save.changed()) {
        save.write();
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
        m.state.settings_unread = true;
        return;
    }
    IniDocument ini;
    try {
        ini = read_settings_file(m.cfg_path());
    } catch (const FileError& e) {
        m.host.error_box(e.what());
        take_settings_edits(m);
        m.state.settings_unread = true;
        return;
    }
    m.state.settings_unread = false;
    const char separator = locale_decimal_separator();
    MachineState& s = m.state;
    MainForm& f = m.form;

    const AxisTable<std::string_view> steps_keys{"itx", "ity", "itz"};
    const AxisTable<std::string_view> table_keys{"x_gab", "y_gab", "z_gab"};
    const AxisTable<std::string_view> backlash_keys{"ly_x", "ly_y", "ly_z"};
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        std::int32_t& table = table_size(s, axis);
        table = read_setting<std::int32_t>(m, ini, table_keys[axis], 100, table_size_fault, &table);
        table_edits(f)[axis]->set_text(std::to_string(table));
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        const std::int32_t table = table_size(s, axis);
        double& steps = s.steps_per_mm[axis];
        steps = read_setting(
            m, ini, steps_keys[axis], 400.0,
            [table](double v) { return steps_per_mm_fault(v, table); }, &steps);
        steps_edits(f)[axis]->set_text(format_fixed4(steps, separator));
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        const std::int32_t table = table_size(s, axis);
        double& backlash = s.backlash_mm[axis];
        backlash = read_setting(
            m, ini, backlash_keys[axis], 0.0,
            [table](double v) { return backlash_fault(v, table); }, &backlash);
        backlash_edits(f)[axis]->set_text(format_general(backlash, separator));
    }
    load_ramp_settings(m, ini);
    show_manual_speed(m);

    f.CheckBox20.set_checked(read_switch(m, ini, "st/dir"));
    f.CheckBox18.set_checked(read_switch(m, ini, "konech"));
    f.CheckBox12.set_checked(read_switch(m, ini, "ful_st"));
    f.CheckBox19.set_checked(read_switch(m, ini, "gab"));
    f.CheckBox16.set_checked(read_switch(m, ini, "off_move"));

    s.step_mask[AXIS_X] = read_pin_mask(m, ini, "xstep", 5);
    s.step_mask[AXIS_Y] = read_pin_mask(m, ini, "ystep", 3);
    s.step_mask[AXIS_Z] = read_pin_mask(m, ini, "zstep", 1);
    s.dir_mask[AXIS_X] = read_pin_mask(m, ini, "xdir", 6);
    s.dir_mask[AXIS_Y] = read_pin_mask(m, ini, "ydir", 4);
    s.dir_mask[AXIS_Z] = read_pin_mask(m, ini, "zdir", 2);
    choose_saved_port(m, ini, kCfgSection);

    mashtab_stola(m);
}

void save_cfg(Machine& m) {
    if (!file_present(m.cfg_path())) {
        report_missing_cfg(m);
        return;
    }
    if (m.state.settings_unread) {
        read_cfg_again(m);
        return;
    }
    SettingsFileSave save(m.cfg_path());
    if (!save.refusal().empty()) {
        show_message(m, save.refusal());
        return;
    }
    // A text that does not convert stops the save at that value, with what came before it in
    // effect: that much is written, in the file's one write, so that the file says what the
    // machine now does.
    try {
        take_settings(m, save.document());
    } catch (const ConversionError&) {
        if (save.changed()) {
            save.write();
        }
        throw;
    }
    save.write();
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
