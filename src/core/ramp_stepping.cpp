/*
 * Turns a planned move into timed step writes. run_on_ramps turns a move down before its first
 * step when a STOP is pending, the settings forbid motion or an axis's pacing has a fault; then it
 * takes up the backlash of reversed axes and passes the plan to run_ramped_move. That loop picks
 * the axis with the earliest due tick, waits for it, tests the limit switch, writes the step and
 * works out that axis's next tick.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/machine.h"
#include "core/message.h"
#include "core/motion_executor.h"
#include "core/ramped_move.h"
#include "core/settings_gate.h"
#include "core/step_count.h"
#include "core/step_generator.h"
#include "core/termination_signals.h"

// The steps of a move on ramps made on the calling thread, and the checks and backlash take-up
// around them that every executor shares.

namespace mirtak {

namespace {

// Where a STOP met the move and how it slows from there: at the profile's acceleration from the
// speed it had to the start speed, over the distance that takes; the steps beyond it are not made.
struct StopRamp {
    bool slowing = false;
    long double from = 0;
    long double time = 0;
    long double speed = 0;
    long double end = 0;
};

// The time is twice the distance over the sum of the speeds at its ends, counted from the STOP.
// With stop.speed 10, stop_accel 100 and 0.5 mm past, the speed left is 0 and the step comes 0.1 s
// after the STOP.
long double slowed_time(const RampedMove& plan, const StopRamp& stop, long double distance) {
    const long double past = distance - stop.from;
    const long double a = plan.stop_accel;
    const long double speed = std::sqrt(std::max(stop.speed * stop.speed - 2 * a * past, 0.0L));
    const long double sum = stop.speed + speed;
    return stop.time + (sum > 0 ? 2 * past / sum : 0.0L);
}

// A signal that ends the program, a suspension: these stop at once, a ramp is no safety.
bool stop_at_once(Machine& m) {
    return termination_requested() || (m.takes_signals && suspension_pending());
}

}  // namespace

bool MotionExecutor::run_on_ramps(Machine& m, const CoordinatedMove& move) {
    MachineState& s = m.state;
    if (stop_requested(m)) {
        return false;
    }
    if (!settings_allow_motion(m)) {
        s.stop_flag = true;
        return false;
    }
    // Every moving axis is checked before any steps, so that a fault on Z does not leave X already
    // moved.
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        if (move.delta[a] == 0) {
            continue;
        }
        if (const std::string_view fault = pacing_fault(m, a, move.speed[a]); !fault.empty()) {
            show_message(m, fault);
            s.stop_flag = true;
            return false;
        }
    }
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        const int sign = move.delta[a] > 0 ? 1 : -1;
        if (move.delta[a] == 0 || s.last_dir[a] == sign) {
            continue;
        }
        // 0.05 mm of backlash at 400 steps per mm is 20 steps. steps_per_mm may be negative, so
        // the count is taken without its sign.
        const std::int64_t slack = std::llabs(
            round_to_steps(static_cast<long double>(s.backlash_mm[a]) * s.steps_per_mm[a]));
        // A take-up cut short leaves last_dir as it was, so the next move in this direction runs
        // the take-up again.
        if (slack > 0 && !run_ramped_move(m, plan_slack_take_up(s, a, sign, slack))) {
            return false;
        }
        s.last_dir[a] = sign;
    }
    return run_ramped_move(m, plan_ramped_move(s, move)) && !s.stop_flag;
}

bool MotionExecutor::run_ramped_move(Machine& m, const RampedMove& plan) {
    MachineState& s = m.state;
    const Wiring wires = wiring(m);
    const bool full_step = m.form.CheckBox12.checked();
    const std::int64_t freq = m.host.frequency();
    const std::int64_t origin = m.host.now();
    std::int64_t total = 0;
    AxisTable<std::int64_t> made{0, 0, 0};
    AxisTable<std::int64_t> due{0, 0, 0};
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        if (plan.steps[a] == 0) {
            continue;
        }
        if (wires == Wiring::phase_drivers && full_step && s.phase_index[a] % 2 == 0) {
            s.phase_index[a] = 1;
        }
        due[a] = step_tick(plan, a, 1, freq);
        total += plan.steps[a];
    }
    StopRamp stop;
    long double reached = 0;
    std::int64_t done = 0;
    bool refused = false;
    for (int a = next_axis(plan, made, due); a != 0; a = next_axis(plan, made, due)) {
        if (stop_at_once(m)) {
            stop_requested(m);
            break;
        }
        if (s.stop_flag) {
            if (stop.slowing) {
                break;
            }
            // The first STOP slows the move down; the flag is cleared while it does, so that a
            // second one ends it at once, and set again at its end.
            const long double speed = speed_at(plan.profile, reached);
            // The slowing ends where the speed has dropped to plan.start: from 20 mm/s to 5 at 100
            // mm/s² that is (400 - 25) / 200 = 1.875 mm further on.
            stop = {true, reached, time_at(plan.profile, reached), speed,
                    reached + std::max(speed * speed - plan.start * plan.start, 0.0L) /
                                  (2 * plan.stop_accel)};
            s.stop_flag = false;
            continue;
        }
        const long double distance = step_distance(plan, a, made[a] + 1);
        if (stop.slowing) {
            if (distance > stop.end) {
                // The axis is marked as finished without pulses, so that next_axis passes it over;
                // its position does not change. The loop ends once this has happened to every
                // axis.
                made[a] = plan.steps[a];
                continue;
            }
            // The tick in due came from the planned profile, so it is worked out again on the stop
            // ramp. The later time may put another axis first, and then the choice is made anew.
            due[a] = static_cast<std::int64_t>(
                std::nearbyint(slowed_time(plan, stop, distance) * static_cast<long double>(freq)));
            if (next_axis(plan, made, due) != a) {
                continue;
            }
        }
        m.host.pump();
        m.form.Gauge1.set_progress(static_cast<int>((done + 1) * 100 / total));
        const std::int64_t when = pacing_deadline(origin, due[a]);
        while (m.host.now() < when && !stop_at_once(m) && !s.stop_flag) {
            m.host.pump_until(when);
        }
        // The step has not been made yet; the top of the loop decides whether to end the move or
        // start slowing it.
        if (stop_at_once(m) || s.stop_flag) {
            continue;
        }
        const int sign = plan.sign[a];
        const int phase =
            wires == Wiring::phase_drivers ? advanced_phase(s.phase_index[a], sign, full_step) : 0;
        // A negative steps_per_mm means that the motor's forward direction lowers the coordinate,
        // and the limit switch is chosen by the coordinate.
        const int coordinate_direction = s.steps_per_mm[a] > 0 ? sign : -sign;
        if (m.form.CheckBox18.checked() && !switch_free(m, a, coordinate_direction)) {
            // stop_flag was down after the wait, so if it is up now the switch test itself raised
            // it, and no limit is reported.
            if (!s.stop_flag) {
                limit_switch_met(m, a, coordinate_direction);
            }
            refused = true;
            break;
        }
        if (!write_step(m, wires, a, sign, phase)) {
            stop.slowing = false;
            break;
        }
        if (!plan.takes_up_slack) {
            s.pos(a) += sign / s.steps_per_mm[a];
        }
        s.last_step_stamp = when;
        // Steps of two axes that fall on one tick go out in axis order, not by distance, so the
        // distance reached must not go back.
        reached = std::max(reached, distance);
        ++done;
        ++made[a];
        if (made[a] < plan.steps[a]) {
            due[a] = step_tick(plan, a, made[a] + 1, freq);
        }
    }
    // The flag was cleared for the slowing; raising it again makes the move count as stopped for
    // the callers.
    if (stop.slowing) {
        s.stop_flag = true;
    }
    if (!refused && !s.stop_flag) {
        for (int a = AXIS_X; a <= AXIS_Z; ++a) {
            if (plan.steps[a] > 0) {
                s.last_dir[a] = plan.sign[a];
            }
        }
    }
    return !refused && !s.stop_flag;
}

}  // namespace mirtak
