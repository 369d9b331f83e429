#include "app/manual_control.h"

#include <cmath>

#include "common/number_text.h"
#include "core/config.h"
#include "core/edit_number.h"
#include "core/forms.h"
#include "core/moves.h"
#include "core/settings_gate.h"
#include "core/step_count.h"
#include "core/step_generator.h"

namespace mirtak {

namespace {

constexpr double JOG_DISTANCES[] = {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 20, 50, 100};

const char* const ONE_STEP = "1 шаг";

// One button jog: the run, the beep of the X- and Y- buttons at a tripped switch, the stop cleared,
// the motors released when the manual tab asks for it.
void jog(Machine& m, int axis, int sign, bool (*beep_switch_free)(Machine&)) {
    if (!settings_allow_motion(m)) {
        return;
    }
    const double v = speed_ru(m);
    const std::int32_t n = mmtostep(m, axis);
    lpt_out(m, axis, sign > 0 ? n : -n, v);
    if (beep_switch_free != nullptr && !beep_switch_free(m)) {
        m.host.beep();
    }
    m.state.stop_flag = false;
    if (m.form.off_dv_ru.checked()) {
        motors_off(m);
    }
}

// Homing runs toward lower coordinates, whichever way the motor is wired, so that they end at the
// switch that guards that end of the axis.
std::int32_t homing_run(const Machine& m, int axis) {
    return m.state.steps_per_mm[axis] < 0 ? 1000 : -1000;
}

}  // namespace

double jog_distance(int position) {
    if (position < 2 || position > 12) {
        return 0;
    }
    return JOG_DISTANCES[position - 2];
}

std::int32_t mmtostep(Machine& m, int axis) {
    const int position = m.form.TrackBar2.position();
    const double spm = m.state.steps_per_mm[axis];
    if (position <= 1) {
        m.form.Label5.set_caption(ONE_STEP);
        return round_to_steps(std::fabs(1.0L / spm) * spm);
    }
    // The product is a double: 10 steps per mm x 0.05 mm is then exactly half a step, which
    // rounds to even (0), as the distance table promises.
    return round_to_steps(spm * jog_distance(position));
}

void TrackBar1Change(Machine& m) {
    m.form.Label46.set_caption(format_fixed4(speed_ru(m), locale_decimal_separator()));
}

void TrackBar2Change(Machine& m) {
    const int position = m.form.TrackBar2.position();
    m.form.Label5.set_caption(
        position <= 1 ? ONE_STEP
                      : format_fixed4(jog_distance(position), locale_decimal_separator()));
}

void B_rightClick(Machine& m) {
    jog(m, AXIS_X, +1, nullptr);
}
void B_leftClick(Machine& m) {
    jog(m, AXIS_X, -1, limit_x_free);
}
void B_upClick(Machine& m) {
    jog(m, AXIS_Y, +1, nullptr);
}
void B_downClick(Machine& m) {
    jog(m, AXIS_Y, -1, limit_y_free);
}
void B_z_upClick(Machine& m) {
    jog(m, AXIS_Z, +1, nullptr);
}
void B_z_downClick(Machine& m) {
    jog(m, AXIS_Z, -1, nullptr);
}

void B_stopClick(Machine& m) {
    m.state.stop_flag = true;
    if (m.form.off_dv_ru.checked()) {
        motors_off(m);
    }
}

void b_stop2Click(Machine& m) {
    if (m.form.PageControl1.active_page() == PAGE_MANUAL) {
        B_stopClick(m);
        return;
    }
    // A STOP while a question is open answers it "НЕТ" rather than stacking a second one on it.
    if (m.forms.F_stop.waiting > 0) {
        answer_continue(m.forms.F_stop, false);
        return;
    }
    go_stop(m, "Продолжить ?");
    if (m.form.off_drv.checked()) {
        motors_off(m);
    }
}

void Button5Click(Machine& m) {
    m.state.pos_x = 0;
    m.state.coordinates_set();
}
void Button6Click(Machine& m) {
    m.state.pos_y = 0;
    m.state.coordinates_set();
}
void Button7Click(Machine& m) {
    m.state.pos_z = 0;
}

void Button8Click(Machine& m) {
    // The edits are taken in order up to a failing one: what was taken stands.
    MachineState& s = m.state;
    s.pos_x = edit_number(m.form.Edit12);
    s.coordinates_set();
    s.pos_y = edit_number(m.form.Edit13);
    s.coordinates_set();
    s.pos_z = edit_number(m.form.Edit14);
}

void BitBtn1Click(Machine& m) {
    if (!settings_allow_motion(m)) {
        return;
    }
    const double x = edit_number(m.form.Edit9);
    const double y = edit_number(m.form.Edit10);
    const double z = edit_number(m.form.Edit11);
    down_up(m, z, speed_ru(m));
    if (x != m.state.pos_x || y != m.state.pos_y) {
        move_to_xy(m, x, y, speed_ru(m));
    }
    m.state.stop_flag = false;
}

void Button2Click(Machine& m) {
    if (!m.form.CheckBox18.checked() || !settings_allow_motion(m)) {
        return;
    }
    m.state.stop_flag = false;
    while (switch_free(m, AXIS_X, -1) && !m.state.stop_flag) {
        lpt_out(m, AXIS_X, homing_run(m, AXIS_X), speed_ru(m));
    }
    while (switch_free(m, AXIS_Y, -1) && !m.state.stop_flag) {
        lpt_out(m, AXIS_Y, homing_run(m, AXIS_Y), speed_ru(m));
    }
}

}  // namespace mirtak
