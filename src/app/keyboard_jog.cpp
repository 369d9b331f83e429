#include "app/keyboard_jog.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/config.h"
#include "core/forms.h"
#include "core/machine_state.h"
#include "core/message.h"
#include "core/settings_gate.h"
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

// The edits the operator types numbers or a G-code line into: a digit there is no jog.
bool typing_edit_focused(const MainForm& f) {
    for (const Edit* e :
         {&f.Edit9, &f.Edit10, &f.Edit11, &f.Edit12, &f.Edit13, &f.Edit14, &f.E_gcode_line}) {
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

// The phase index one key step on from `index`. In full-step mode a key step that finds the motor
// on a half-step phase goes to phase 1 itself, where a run starts from phase 1 and steps on.
int key_step_phase(const Machine& m, int index, int direction) {
    const bool full_step = m.form.CheckBox12.checked();
    if (full_step && index % 2 == 0) {
        return 1;
    }
    return advanced_phase(index, direction, full_step);
}

// The spindle follows the kind of program while one of the spindle boxes is checked.
void key_spindle_rule(Machine& m, int axis) {
    const MainForm& f = m.form;
    if (!f.CheckBox10.checked() && !f.CheckBox11.checked()) {
        return;
    }
    const int program = f.Programs.item_index();
    if (program == 0) {
        m.state.spindle_bits = m.state.pos_z < m.state.travel_height ? spindle_bit : 0;
    } else if (program == 1 && f.CheckBox11.checked()) {
        m.state.spindle_bits = axis == AXIS_Z ? spindle_bit : 0;
    }
}

// How a key step ended: made; refused by a switch, which ends the jog at once; or not written (a
// failed write, or a signal during its wait), which ends the jog's steps (the motors are still
// released as asked).
enum class KeyStep { made, refused, not_written };

// One key step of a Step/Dir motor: the switch is tested after the pacing wait.
KeyStep step_dir_key_step(Machine& m, int axis, int direction) {
    MachineState& s = m.state;
    tormoz(m, axis, speed_ru(m));
    if (termination_requested()) {
        return KeyStep::not_written;
    }
    if (!key_step_allowed(m, axis, direction)) {
        return KeyStep::refused;
    }
    if (!write_step(m, Wiring::step_dir, axis, direction, 0)) {
        return KeyStep::not_written;
    }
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
    const int phase = key_step_phase(m, s.phase_index[axis], direction);
    key_spindle_rule(m, axis);
    if (!write_step(m, Wiring::phase_drivers, axis, direction, phase)) {
        return KeyStep::not_written;
    }
    s.pos(axis) += direction / s.steps_per_mm[axis];
    return KeyStep::made;
}

}  // namespace

void FormKeyPress(Machine& m, char key) {
    if (m.form.PageControl1.active_page() != PAGE_MANUAL || typing_edit_focused(m.form)) {
        return;
    }
    const KeyJog jog = key_jog(key);
    if (jog.axis != 0 && !settings_allow_motion(m)) {
        return;
    }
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
            const KeyStep step = wiring(m) == Wiring::step_dir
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
