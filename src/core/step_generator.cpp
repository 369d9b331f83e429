#include "core/step_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "core/message.h"
#include "core/motion_executor.h"
#include "core/port_failures.h"
#include "core/settings_gate.h"
#include "core/step_count.h"
#include "core/termination_signals.h"
#include "port/lpt_constants.h"
#include "port/port_operations.h"

namespace mirtak {

namespace {

constexpr std::string_view kSpeedNotPositive = "Скорость должна быть больше нуля";
constexpr std::string_view kZeroStepsPerMm = "Число шагов на мм не может быть равно 0";

// Longest wait one step may ask for, in counter ticks: far beyond any real period, and small
// enough that adding it to a counter reading cannot overflow.
constexpr long double kMaxPeriodTicks = static_cast<long double>(std::int64_t{1} << 62);

// The step period in counter ticks: freq × factor / (|steps_per_mm| × speed), in extended
// precision, rounded to the nearest tick with halves to even; the factor is 1.8 for paired steps
// and 1 for even ones. Only called once pacing_fault found no fault.
long double period_factor(Pacing pacing) {
    return pacing == Pacing::even ? 1.0L : 1.8L;
}

std::int64_t step_period(std::int64_t freq, double steps_per_mm, double speed, Pacing pacing) {
    const long double ticks =
        std::nearbyint(static_cast<long double>(freq) * period_factor(pacing) /
                       (std::fabs(static_cast<long double>(steps_per_mm)) * speed));
    return static_cast<std::int64_t>(std::min(ticks, kMaxPeriodTicks));
}

// A run asks for the same period at every step, and the extended division is the dearest part of
// a step on the virtual clock: the last period is kept with what it was computed from.
std::int64_t remembered_step_period(std::int64_t freq, double steps_per_mm, double speed,
                                    Pacing pacing) {
    struct Remembered {
        std::int64_t freq = 0;
        double steps_per_mm = 0;
        double speed = 0;
        Pacing pacing = Pacing::paired;
        std::int64_t ticks = 0;
    };
    thread_local Remembered last;
    if (freq != last.freq || steps_per_mm != last.steps_per_mm || speed != last.speed ||
        pacing != last.pacing) {
        last = {freq, steps_per_mm, speed, pacing, step_period(freq, steps_per_mm, speed, pacing)};
    }
    return last.ticks;
}

}  // namespace

std::int64_t step_period_ticks(Machine& m, int axis, double speed, Pacing pacing) {
    return remembered_step_period(m.host.frequency(), m.state.steps_per_mm[axis], speed, pacing);
}

std::int64_t pacing_deadline(std::int64_t stamp, std::int64_t period) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(stamp, period, &sum)) {
        return period > 0 ? std::numeric_limits<std::int64_t>::max()
                          : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

Wiring wiring(const Machine& m) {
    return m.form.CheckBox20.checked() ? Wiring::step_dir : Wiring::phase_drivers;
}

bool write_step(Machine& m, Wiring wiring, int axis, int direction, int phase) {
    MachineState& s = m.state;
    const int spindle = s.spindle_bits;
    // The bytes of one step go out together, nothing runs between them: the port and the release
    // byte are looked up once, as write_data would look them up for each, and the bytes go as one
    // batch, which stops at the first byte the port refuses as a chain of single writes would.
    const std::uint8_t selector = port_base(*m.port_connection, m.form.ComboBox1.text());
    TLptPortConnection& port = *m.port_connection;
    port.set_emergency_release(selector, release_byte(m));
    const auto pair = [selector](int value) {
        return LptPair{static_cast<std::uint8_t>(selector | LPT_DATA),
                       static_cast<std::uint8_t>(value & 0xFF)};
    };
    bool written = false;
    int output = 0;
    if (wiring == Wiring::phase_drivers) {
        output = phase_pattern[phase];
        const std::array<LptPair, 3> bytes{pair(output + spindle),
                                           pair(output + latch_mask[axis] + spindle),
                                           pair(output + spindle)};
        written = port.WritePairs(bytes.data(), bytes.size());
    } else {
        output = s.step_mask[axis];
        const int dir = direction > 0 ? s.dir_mask[axis] : 0;
        const std::array<LptPair, 4> bytes{pair(dir + spindle), pair(dir + output + spindle),
                                           pair(dir + spindle), pair(spindle)};
        written = port.WritePairs(bytes.data(), bytes.size());
    }
    if (!written) {
        report_write_failure(m);
        return false;
    }
    if (wiring == Wiring::phase_drivers) {
        s.phase_index[axis] = phase;
    }
    s.last_output = output;
    return true;
}

bool write_data(Machine& m, int value) {
    const std::uint8_t selector = port_base(*m.port_connection, m.form.ComboBox1.text());
    TLptPortConnection& port = *m.port_connection;
    port.set_emergency_release(selector, release_byte(m));
    return port.WriteRegister(selector, LPT_DATA, static_cast<std::uint8_t>(value & 0xFF));
}

// A failed status read counts as every switch tripped.
bool limit_x_free(Machine& m) {
    const std::optional<std::uint8_t> status = read_status(m);
    return status && status_x_free(*status);
}
bool limit_y_free(Machine& m) {
    const std::optional<std::uint8_t> status = read_status(m);
    return status && status_y_free(*status);
}
bool limit_z_free(Machine& m) {
    const std::optional<std::uint8_t> status = read_status(m);
    return status && status_z_free(*status);
}
bool limit_max_free(Machine& m) {
    const std::optional<std::uint8_t> status = read_status(m);
    return status && status_max_free(*status);
}

bool switch_free(Machine& m, int axis, int direction) {
    const std::optional<std::uint8_t> status = read_status(m);
    if (!status) {
        report_read_failure(m);
        return false;
    }
    if (direction > 0) {
        return status_max_free(*status);
    }
    switch (axis) {
        case AXIS_X:
            return status_x_free(*status);
        case AXIS_Y:
            return status_y_free(*status);
        default:
            return status_z_free(*status);
    }
}

std::string_view switch_name(int axis, int direction) {
    if (direction > 0) {
        return "max";
    }
    switch (axis) {
        case AXIS_X:
            return "kX";
        case AXIS_Y:
            return "kY";
        default:
            return "kZ";
    }
}

std::string_view pacing_fault(const Machine& m, int axis, double speed) {
    if (!(std::isfinite(speed) && speed > 0)) {
        return kSpeedNotPositive;
    }
    const double spm = m.state.steps_per_mm[axis];
    if (!(std::isfinite(spm) && spm != 0)) {
        return kZeroStepsPerMm;
    }
    return {};
}

void pace_step(Machine& m, int axis, double speed, Pacing pacing) {
    const std::int64_t freq = m.host.frequency();
    const std::int64_t entry = m.host.now();
    std::int64_t due = entry;
    if (pacing_fault(m, axis, speed).empty()) {
        const std::int64_t period =
            remembered_step_period(freq, m.state.steps_per_mm[axis], speed, pacing);
        // The stamp is read anew after every pump: a motion nested inside the wait moves it on,
        // and this step is then paced from the nested motion's last step.
        m.host.pump_until(pacing_deadline(m.state.last_step_stamp, period));
        while (m.host.now() < pacing_deadline(m.state.last_step_stamp, period)) {
            m.host.pump_until(pacing_deadline(m.state.last_step_stamp, period));
        }
        due = pacing_deadline(m.state.last_step_stamp, period);
    } else {
        // No period can be computed: keep the interface alive, but do not wait.
        m.host.pump();
    }
    m.state.last_step_stamp = next_pacing_stamp(pacing, entry, due);
}

void tormoz(Machine& m, int axis, double speed) {
    pace_step(m, axis, speed, Pacing::paired);
}

// A job ends at a refused step as after STOP: its moves would go on with every later step refused
// against the same switch, and with whatever steps the other axes can still make, far from the path
// of the file. So does a typed G-code line, whose axes move together as a job's do. A jog, a go-to
// or homing (which looks for the switches) only loses the run.
void limit_switch_met(Machine& m, int axis, int direction) {
    MachineState& s = m.state;
    if (!s.job_running && !s.typed_line_running) {
        return;
    }
    s.stop_flag = true;
    s.stopped_by(
        {MachineState::StopCause::Kind::limit_switch, switch_name(axis, direction), s.job_line});
}

bool stop_requested(Machine& m) {
    if (m.takes_signals) {
        suspend_if_requested(m);
    }
    if (termination_requested()) {
        m.state.stop_flag = true;
    }
    return m.state.stop_flag;
}

void lpt_out(Machine& m, int axis, std::int32_t steps, double speed, Pacing pacing) {
    MachineState& s = m.state;
    if (stop_requested(m)) {
        return;
    }
    // Checked before a run of no steps too: a move whose first axis has nothing to do is refused
    // all the same, and says so.
    if (!settings_allow_motion(m)) {
        s.stop_flag = true;
        return;
    }
    if (steps == 0) {
        return;
    }
    if (const std::string_view fault = pacing_fault(m, axis, speed); !fault.empty()) {
        // Refusing only this run would let a move or job carry on with its other axes and show
        // the same message for each of its steps: stop the whole motion like STOP does.
        show_message(m, fault);
        s.stop_flag = true;
        return;
    }
    const int sign = steps > 0 ? 1 : -1;
    const double spm = s.steps_per_mm[axis];
    const bool reversing = s.last_dir[axis] != sign;
    const std::int64_t backlash =
        reversing ? std::llabs(round_to_steps(static_cast<long double>(s.backlash_mm[axis]) * spm))
                  : 0;
    const StepRun run{axis,      sign,
                      spm,       std::llabs(static_cast<std::int64_t>(steps)) + backlash,
                      speed,     spm > 0 ? sign : -sign,
                      wiring(m), pacing};

    const bool completed = m.executor->run_steps(m, run);
    if (!completed) {
        // A tripped switch keeps every step made, backlash included, and the old direction, so
        // the next run this way takes the backlash up again. A status read that failed has set
        // stop_flag already.
        if (!s.stop_flag) {
            limit_switch_met(m, axis, run.coordinate_direction);
        }
        return;
    }
    if (reversing) {
        s.pos(axis) -= static_cast<double>(backlash) * sign / spm;
    }
    s.last_dir[axis] = sign;
}

std::uint8_t release_byte(const Machine& m) {
    // The pulse on lines 4, 5 and 6 latches pattern 0 into the three phase drivers. An external
    // Step/Dir driver whose STEP line sits on one of those bits would take the pulse as a step
    // that no position records (the usual pin assignment puts X STEP on bit 4), so in Step/Dir
    // mode the STEP lines stay low.
    int release = 0x70;
    if (wiring(m) == Wiring::step_dir) {
        const MachineState& s = m.state;
        release &= ~(s.step_mask[AXIS_X] | s.step_mask[AXIS_Y] | s.step_mask[AXIS_Z]);
    }
    return static_cast<std::uint8_t>(release);
}

bool write_release_bytes(Machine& m, int attempts) {
    bool released = true;
    for (const int byte : {0x00, int{release_byte(m)}, 0x00}) {
        bool written = write_data(m, byte);
        for (int tries = 1; !written && tries < attempts; ++tries) {
            written = write_data(m, byte);
        }
        released = released && written;
    }
    return released;
}

bool motors_off(Machine& m, int attempts) {
    return m.executor->release_motors(m, attempts);
}

void spindle_off(Machine& m) {
    MachineState& s = m.state;
    s.spindle_bits = 0;
    // Unchecked without its click handler: in Step/Dir mode the handler resends the step mask,
    // which raises a STEP line, a step that no position records.
    CheckBox& box = m.form.CheckBox10;
    const std::function<void()> handler = std::exchange(box.on_click, nullptr);
    box.set_checked(false);
    box.on_click = handler;
    // Between steps the phase pattern stays on bits 0..3 (no latch pulse: the coils keep it) and
    // the Step/Dir lines are all low.
    m.executor->write_output(m, wiring(m) == Wiring::step_dir ? 0 : s.last_output);
}

}  // namespace mirtak
