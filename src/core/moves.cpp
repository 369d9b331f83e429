#include "core/moves.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/utf8.h"
#include "core/machine_state.h"
#include "core/ramped_move.h"
#include "core/step_count.h"
#include "core/step_generator.h"
#include "core/termination_signals.h"

namespace mirtak {

namespace {

// Steps from the current position to `target` on one axis, from the actual position so that the
// rounding of earlier moves is carried into this one.
std::int32_t steps_to(const Machine& m, int axis, double target) {
    const MachineState& s = m.state;
    return round_to_steps((static_cast<long double>(target) - s.pos(axis)) * s.steps_per_mm[axis]);
}

int utf8_length(const std::string& text) {
    int length = 0;
    for (const char c : text) {
        if (!is_utf8_continuation(c)) {
            ++length;
        }
    }
    return length;
}

// The spindle runs while the tool is below the travel height.
void apply_spindle_rule(Machine& m) {
    MachineState& s = m.state;
    s.spindle_bits = below_travel_height(s, s.pos_z) ? spindle_bit : 0;
}

}  // namespace

bool below_travel_height(const MachineState& s, double z) {
    return round_whole(s.travel_height / 0.1L) > round_whole(z / 0.1L);
}

void move_to_xy(Machine& m, double x, double y, double speed) {
    const std::int32_t dx = steps_to(m, AXIS_X, x);
    const std::int32_t dy = steps_to(m, AXIS_Y, y);
    if (!m.state.stop_flag && (dx != 0 || dy != 0)) {
        m.executor->move_started(m, {x, y, m.state.pos_z});
        if (!m.executor->run_move(m, {{dx, dy, 0}, {speed, speed, speed}})) {
            return;
        }
    }
    if (m.form.CheckBox16.checked()) {
        motors_off(m);
    }
}

void move_to_xyz(Machine& m, double x, double y, double z, double speed) {
    const std::int32_t dx = steps_to(m, AXIS_X, x);
    const std::int32_t dy = steps_to(m, AXIS_Y, y);
    const std::int32_t dz = steps_to(m, AXIS_Z, z);
    if (!m.state.stop_flag) {
        if (dx != 0 || dy != 0 || dz != 0) {
            m.executor->move_started(m, {x, y, z});
            if (!m.executor->run_move(m, {{dx, dy, dz}, {speed, speed, speed}})) {
                return;
            }
        }
    }
    if (m.form.CheckBox16.checked()) {
        motors_off(m);
    }
}

void down_up(Machine& m, double z, double speed) {
    if (m.form.CheckBox11.checked()) {
        apply_spindle_rule(m);
    }
    if (m.form.CheckBox16.checked()) {
        motors_off(m);
    }
    const std::int32_t dz = steps_to(m, AXIS_Z, z);
    if (dz != 0) {
        m.executor->move_started(m, {m.state.pos_x, m.state.pos_y, z});
        // One run of Z, on its ramp where Z has one.
        const CoordinatedMove lift{{0, 0, dz}, {speed, speed, speed}, Pacing::paired, true};
        if (ramps_apply(m.state, lift)) {
            m.executor->run_move(m, lift);
        } else {
            lpt_out(m, AXIS_Z, dz, speed);
        }
    }
    if (m.form.CheckBox11.checked()) {
        apply_spindle_rule(m);
    }
}

void answer_continue(ContinueForm& dialog, bool yes) {
    dialog.L_stop.set_caption(yes ? "yes" : "no");
    dialog.visible = false;
}

namespace {

// The motion holds while a question waits, and a question asked inside another one hands the hold
// back as the outer one left it, however the wait ends.
class MotionHeld {
  public:
    explicit MotionHeld(std::atomic<bool>& held) : held_(held), before_(held.exchange(true)) {}
    ~MotionHeld() { held_ = before_; }
    MotionHeld(const MotionHeld&) = delete;
    MotionHeld& operator=(const MotionHeld&) = delete;

  private:
    std::atomic<bool>& held_;
    bool before_;
};

}  // namespace

bool go_stop(Machine& m, const std::string& question) {
    ContinueForm& dialog = m.forms.F_stop;
    MachineState& s = m.state;
    // A motion already stopping has nothing left to pause.
    if (s.stop_flag) {
        return false;
    }
    Timer& display = m.form.Timer4;
    // A question asked inside another one hands the timer back as the outer one left it, so the
    // display stays quiet until the outer question is answered too.
    const bool display_was_on = display.enabled();
    display.set_timer_enabled(false);
    // Shown again after an inner question took the window, it asks this question again.
    const auto show = [&] {
        dialog.Label1.set_caption(question);
        dialog.width = utf8_length(question) > 12 ? 320 : 160;
        dialog.visible = true;
        m.host.show_continue(dialog);
    };
    show();
    ++dialog.waiting;
    const MotionHeld held(s.motion_held);
    // A STOP pressed while the question is open is its answer "no", and so is a signal that asks
    // the program to end: nobody may be there to answer.
    for (;;) {
        m.host.pump();
        const std::string& answer = dialog.L_stop.caption();
        if (answer == "yes" || answer == "no" || s.stop_flag || termination_requested()) {
            break;
        }
        show();
    }
    --dialog.waiting;
    const bool yes = dialog.L_stop.caption() == "yes" && !s.stop_flag;
    if (!yes) {
        s.stop_flag = true;
    }
    dialog.L_stop.set_caption("");
    dialog.visible = false;
    display.set_timer_enabled(display_was_on);
    return yes;
}

}  // namespace mirtak
