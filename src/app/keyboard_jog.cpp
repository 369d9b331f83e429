#include <cmath>
#include <cstdlib>
#include <string_view>

#include "app/manual_control.h"
#include "core/config.h"
#include "core/forms.h"
#include "core/message.h"
#include "core/port_failures.h"
#include "core/step_count.h"
#include "core/step_generator.h"
#include "core/termination_signals.h"

namespace mirtak {

namespace {

struct KeyJog {
    int axis = 0;       // 0: not a jog key
    int direction = 0;  // motor direction, +1 or -1
};

// The digit keys laid out as the numeric keypad.
KeyJog key_jog(char key) {
    switch (key) {
        case '4':
            return {AXIS_X, -1};
        case '6':
            return {AXIS_X, +1};
        case '2':
            return {AXIS_Y, -1};
        case '8':
            return {AXIS_Y, +1};
        case '1':
            return {AXIS_Z, -1};
        case '7':
            return {AXIS_Z, +1};
        default:
            return {};
    }
}

bool coordinate_edit_focused(const MainForm& f) {
    for (const Edit* e : {&f.Edit9, &f.Edit10, &f.Edit11, &f.Edit12, &f.Edit13, &f.Edit14}) {
        if (f.focused == e->name()) {
            return true;
        }
    }
    return false;
}

// The switch test of one key step: false when the switch at the end the coordinate moves toward is
// tripped.
bool key_step_allowed(Machine& m, int axis, int direction) {
    if (!m.form.CheckBox18.checked()) {
        return true;
    }
    return switch_free(m, axis, direction * m.state.steps_per_mm[axis] > 0 ? 1 : -1);
}

// The phase index one key step on from `index`.
int advanced_phase(const Machine& m, int index, int direction) {
    const bool full_step = m.form.CheckBox12.checked();
    if (!full_step) {
        index += direction;
    } else if (index % 2 == 0) {
        index = 1;
    } else {
        index += 2 * direction;
    }
    if (index > 8) {
        index = 1;
    }
    if (index < 1) {
        index = full_step ? 7 : 8;
    }
    return index;
}

// The spindle follows the kind of program while one of the spindle boxes is checked.
void key_spindle_rule(Machine& m, int axis) {
    const MainForm& f = m.form;
    if (!f.CheckBox10.checked() && !f.CheckBox11.checked()) {
        return;
    }
    const int program = f.Programs.item_index();
    if (program == 0) {
        m.state.spindle_bits = m.state.pos_z < m.state.travel_height ? 128 : 0;
    } else if (program == 1 && f.CheckBox11.checked()) {
        m.state.spindle_bits = axis == AXIS_Z ? 128 : 0;
    }
}

bool write_byte(Machine& m, int sum) {
    return write_data(m, sum & 0xFF);
}

// How a key step ended: made; refused by a switch, which ends the jog at once; or not written (a
// failed write, or a signal during its wait), which ends the jog's steps (the motors are still
// released as asked).
enum class KeyStep { made, refused, not_written };

KeyStep step_dir_key_step(Machine& m, int axis, int direction) {
    MachineState& s = m.state;
    tormoz(m, axis, speed_ru(m));
    if (termination_requested()) {
        return KeyStep::not_written;
    }
    if (!key_step_allowed(m, axis, direction)) {
        return KeyStep::refused;
    }
    const int dir = direction > 0 ? s.dir_mask[axis] : 0;
    if (!(write_byte(m, dir + s.spindle_bits) &&
          write_byte(m, dir + s.step_mask[axis] + s.spindle_bits) &&
          write_byte(m, dir + s.spindle_bits) && write_byte(m, s.spindle_bits))) {
        report_write_failure(m);
        return KeyStep::not_written;
    }
    s.last_output = s.step_mask[axis];
    s.pos(axis) += direction / s.steps_per_mm[axis];
    return KeyStep::made;
}

// One key step of a phase-driven motor.
//
// The pattern follows from the phase index as it stands after the pacing wait, and the index moves
// on once the bytes are out: a held key's repeat, handled inside this step's wait, hands its last
// pattern on to this step instead of making the motor skip, and a refused step leaves the index
// where the motor stands.
KeyStep phase_key_step(Machine& m, int axis, int direction) {
    MachineState& s = m.state;
    if (!key_step_allowed(m, axis, direction)) {
        return KeyStep::refused;
    }
    tormoz(m, axis, speed_ru(m));
    // A signal handled inside the wait ends the jog before this step.
    if (termination_requested()) {
        return KeyStep::not_written;
    }
    const int index = advanced_phase(m, s.phase_index[axis], direction);
    const int p = phase_pattern[index];
    key_spindle_rule(m, axis);
    if (!(write_byte(m, p + s.spindle_bits) &&
          write_byte(m, p + latch_mask[axis] + s.spindle_bits) &&
          write_byte(m, p + s.spindle_bits))) {
        report_write_failure(m);
        return KeyStep::not_written;
    }
    s.phase_index[axis] = index;
    s.last_output = p;
    s.pos(axis) += direction / s.steps_per_mm[axis];
    return KeyStep::made;
}

}  // namespace

void FormKeyPress(Machine& m, char key) {
    if (m.form.PageControl1.active_page() != PAGE_MANUAL || coordinate_edit_focused(m.form)) {
        return;
    }
    const KeyJog jog = key_jog(key);
    m.host.pump();
    // An axis that cannot be paced (no gear ratio) is not stepped: its position would become
    // infinite. The operator is told why, as a button jog tells it.
    const std::string_view fault =
        jog.axis != 0 ? pacing_fault(m, jog.axis, speed_ru(m)) : std::string_view{};
    if (!fault.empty()) {
        show_message(m, fault);
    } else if (jog.axis != 0) {
        const std::int64_t n =
            std::llabs(std::int64_t{round_to_steps(m.state.steps_per_mm[jog.axis] / 100.0L)});
        // The jog ignores STOP, but once a signal asked the program to end no step follows.
        for (std::int64_t i = 0; i <= n && !termination_requested(); ++i) {
            const KeyStep step = m.form.CheckBox20.checked()
                                     ? step_dir_key_step(m, jog.axis, jog.direction)
                                     : phase_key_step(m, jog.axis, jog.direction);
            if (step == KeyStep::refused) {
                return;
            }
            if (step == KeyStep::not_written) {
                break;
            }
        }
    }
    if (m.form.off_dv_ru.checked()) {
        motors_off(m);
    }
}

}  // namespace mirtak
