#include "core/motion_executor.h"

#include <algorithm>

#include "core/machine.h"
#include "core/step_generator.h"

namespace mirtak {

namespace {

// For phase drivers a full-step run that finds the motor on a half-step phase takes phase 1 as
// its start and steps on from there.
void start_full_step_run(Machine& m, const StepRun& run) {
    MachineState& s = m.state;
    if (run.wiring == Wiring::phase_drivers && m.form.CheckBox12.checked() &&
        s.phase_index[run.axis] % 2 == 0) {
        s.phase_index[run.axis] = 1;
    }
}

class InlineExecutor : public MotionExecutor {
  public:
    // For phase drivers the step's pattern follows from the axis's phase index as it stands after
    // the pacing wait, and the index moves on only once the step's bytes are out: a run nested
    // inside the wait on the same axis then hands its last pattern on to this step, and a refused
    // step leaves the index where the motor stands.
    bool run_steps(Machine& m, const StepRun& run) override {
        MachineState& s = m.state;
        const bool phase_drivers = run.wiring == Wiring::phase_drivers;
        const bool full_step = m.form.CheckBox12.checked();
        // The same quotient for every step of the run, to the bit.
        const double step_mm = run.sign / run.steps_per_mm;
        start_full_step_run(m, run);
        for (std::int64_t i = 1; i <= run.count; ++i) {
            if (stop_requested(m)) {
                break;
            }
            m.host.pump();
            m.form.Gauge1.set_progress(static_cast<int>(i * 100 / run.count));
            pace_step(m, run.axis, run.speed, run.pacing);
            // A STOP handled inside the wait may have released the motors already.
            if (stop_requested(m)) {
                break;
            }
            const int phase =
                phase_drivers ? advanced_phase(s.phase_index[run.axis], run.sign, full_step) : 0;
            if (m.form.CheckBox18.checked() &&
                !switch_free(m, run.axis, run.coordinate_direction)) {
                return false;
            }
            if (!write_step(m, run.wiring, run.axis, run.sign, phase)) {
                break;
            }
            s.pos(run.axis) += step_mm;
        }
        return true;
    }

    bool release_motors(Machine& m, int attempts) override {
        tormoz(m, AXIS_X, 0.6);
        return write_release_bytes(m, attempts);
    }
};

}  // namespace

bool MotionExecutor::write_output(Machine& m, int value) {
    return write_data(m, value);
}

void MotionExecutor::dwell(Machine& m, std::int64_t ticks) {
    const std::int64_t until = pacing_deadline(m.host.now(), ticks);
    while (!stop_requested(m) && m.host.now() < until) {
        m.host.pump_until(until);
    }
}

MotionExecutor& inline_executor() {
    static InlineExecutor executor;
    return executor;
}

void CountingExecutor::pace(Machine& m, int axis, double speed) {
    pace_with(run_period(m, axis, speed, Pacing::paired), Pacing::paired);
}

std::int64_t CountingExecutor::run_period(Machine& m, int axis, double speed, Pacing pacing) {
    return pacing_fault(m, axis, speed).empty() ? step_period_ticks(m, axis, speed, pacing)
                                                : kUnpaced;
}

void CountingExecutor::pace_with(std::int64_t period, Pacing pacing) {
    const std::int64_t entry = clock_;
    clock_ += costs_.pump;
    std::int64_t due = entry;
    if (period != kUnpaced) {
        due = pacing_deadline(stamp_, period);
        clock_ = std::max(clock_, due);
    }
    stamp_ = next_pacing_stamp(pacing, entry, due);
}

void CountingExecutor::dwell(Machine& m, std::int64_t ticks) {
    if (!stop_requested(m)) {
        clock_ = pacing_deadline(clock_, ticks);
    }
}

bool CountingExecutor::run_steps(Machine& m, const StepRun& run) {
    MachineState& s = m.state;
    const bool phase_drivers = run.wiring == Wiring::phase_drivers;
    const bool full_step = m.form.CheckBox12.checked();
    start_full_step_run(m, run);
    const int reads = m.form.CheckBox18.checked() ? 1 : 0;
    const int writes = phase_drivers ? 3 : 4;
    const std::int64_t access_cost = costs_.port_access * (reads + writes);
    const std::int64_t period =
        run.count > 0 ? run_period(m, run.axis, run.speed, run.pacing) : kUnpaced;
    // The same quotient for every step of the run, to the bit.
    const double step_mm = run.sign / run.steps_per_mm;
    for (std::int64_t i = 1; i <= run.count && !stop_requested(m); ++i) {
        clock_ += costs_.pump;
        pace_with(period, run.pacing);
        clock_ += access_cost;
        if (phase_drivers) {
            s.phase_index[run.axis] = advanced_phase(s.phase_index[run.axis], run.sign, full_step);
            s.last_output = phase_pattern[s.phase_index[run.axis]];
        } else {
            s.last_output = s.step_mask[run.axis];
        }
        ++steps_[run.axis];
        s.pos(run.axis) += step_mm;
    }
    return true;
}

bool CountingExecutor::release_motors(Machine& m, int /*attempts*/) {
    pace(m, AXIS_X, 0.6);
    clock_ += 3 * costs_.port_access;
    return true;
}

bool CountingExecutor::write_output(Machine& /*m*/, int /*value*/) {
    clock_ += costs_.port_access;
    return true;
}

}  // namespace mirtak
