#include "core/motion_executor.h"

#include <algorithm>

#include "core/coordinated_move.h"
#include "core/machine.h"
#include "core/ramped_move.h"
#include "core/step_arithmetic.h"
#include "core/step_count.h"
#include "core/step_generator.h"
#include "core/termination_signals.h"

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

bool MotionExecutor::run_move(Machine& m, const CoordinatedMove& move) {
    if (ramps_apply(m.state, move)) {
        return run_on_ramps(m, move);
    }
    return walk_runs(m.state, move, [&m, &move](int axis, std::int32_t steps) {
        lpt_out(m, axis, steps, move.speed[axis], move.pacing);
    });
}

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

// The port accesses of one step: its bytes, and the switch test's status read.
std::int64_t step_access_cost(const Machine& m, Wiring wiring, std::int64_t port_access) {
    const int reads = m.form.CheckBox18.checked() ? 1 : 0;
    const int writes = wiring == Wiring::phase_drivers ? 3 : 4;
    return port_access * (reads + writes);
}

void CountingExecutor::pace_steps(std::int64_t period, Pacing pacing, std::int64_t access_cost,
                                  std::int64_t count) {
    // The loop's pump before each step is part of the step's law with the wait's own.
    const PacingLaw law =
        repeated(step_law(period, pacing == Pacing::even, costs_.pump, access_cost), count);
    apply(law, clock_, stamp_);
}

// Nothing a counted run does between its steps can stop it, change its speed or read a switch:
// its steps are counted at once.
bool CountingExecutor::run_steps(Machine& m, const StepRun& run) {
    MachineState& s = m.state;
    if (run.count <= 0 || stop_requested(m)) {
        start_full_step_run(m, run);
        return true;
    }
    start_full_step_run(m, run);
    const std::int64_t period = run_period(m, run.axis, run.speed, run.pacing);
    pace_steps(period, run.pacing, step_access_cost(m, run.wiring, costs_.port_access), run.count);
    if (run.wiring == Wiring::phase_drivers) {
        s.phase_index[run.axis] =
            phase_after(s.phase_index[run.axis], run.sign, m.form.CheckBox12.checked(), run.count);
        s.last_output = phase_pattern[s.phase_index[run.axis]];
    } else {
        s.last_output = s.step_mask[run.axis];
    }
    steps_[run.axis] += run.count;
    // The same quotient for every step of the run, to the bit.
    s.pos(run.axis) = advance_position(s.pos(run.axis), run.sign / run.steps_per_mm, run.count);
    return true;
}

bool CountingExecutor::run_move(Machine& m, const CoordinatedMove& move) {
    return count_whole_move(m, move) || MotionExecutor::run_move(m, move);
}

namespace {

// The first iteration at which an axis of interpolation ratio `ratio` has made `k` steps, past
// the lead when it never does: the counts only grow, so a search between 1 and the lead finds it.
std::int64_t iteration_reaching(double ratio, std::int64_t lead, std::int64_t k) {
    if (interpolated_count(lead, ratio) < k) {
        return lead + 1;
    }
    std::int64_t low = 1;
    std::int64_t high = lead;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (interpolated_count(middle, ratio) >= k) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// The steps of the first run an axis makes in a move, where its backlash take-up is made and
// then taken off the position. An axis steps at most once an iteration and the lead at every
// one, so a run is one step, but for the one axis that steps at every iteration in a move of
// joined runs: its first run, from the first iteration on, goes on until another axis steps
// (one before it in an iteration ends the run before its step there).
std::int64_t first_run_steps(const CoordinatedMove& move, const AxisTable<double>& ratio,
                             std::int64_t lead, int axis) {
    if (!move.joined_runs || ratio[axis] != 1.0) {
        return 1;
    }
    std::int64_t steps = lead;
    for (int other = AXIS_X; other <= AXIS_Z; ++other) {
        if (other == axis || move.delta[other] == 0) {
            continue;
        }
        steps = std::min(steps, other < axis
                                    ? iteration_reaching(ratio[other], lead,
                                                         interpolated_count(1, ratio[other]) + 1) -
                                          1
                                    : iteration_reaching(ratio[other], lead, 1));
    }
    return steps;
}

}  // namespace

bool CountingExecutor::count_whole_move(Machine& m, const CoordinatedMove& move) {
    MachineState& s = m.state;
    if (s.stop_flag || s.settings_unread || termination_requested() ||
        (m.takes_signals && suspension_pending())) {
        return false;
    }
    if (ramps_apply(s, move)) {
        run_on_ramps(m, move);
        return true;
    }
    const std::int64_t lead = lead_iterations(move);
    if (lead == 0) {
        return false;
    }
    const AxisTable<double> ratio = interpolation_ratios(move);
    std::int64_t period = kUnpaced;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        if (move.delta[a] == 0) {
            continue;
        }
        if (!pacing_fault(m, a, move.speed[a]).empty()) {
            return false;
        }
        const std::int64_t axis_period = step_period_ticks(m, a, move.speed[a], move.pacing);
        if (period != kUnpaced && axis_period != period) {
            return false;
        }
        period = axis_period;
    }
    const Wiring wires = wiring(m);
    const bool full_step = m.form.CheckBox12.checked();
    std::int64_t total = 0;
    int last_axis = AXIS_X;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        if (move.delta[a] == 0) {
            continue;
        }
        const int sign = move.delta[a] > 0 ? 1 : -1;
        const double spm = s.steps_per_mm[a];
        const bool reversing = s.last_dir[a] != sign;
        const std::int64_t backlash =
            reversing ? std::llabs(round_to_steps(static_cast<long double>(s.backlash_mm[a]) * spm))
                      : 0;
        const std::int64_t steps = interpolated_count(lead, ratio[a]);
        const std::int64_t first = first_run_steps(move, ratio, lead, a);
        if (wires == Wiring::phase_drivers) {
            if (full_step && s.phase_index[a] % 2 == 0) {
                s.phase_index[a] = 1;
            }
            s.phase_index[a] = phase_after(s.phase_index[a], sign, full_step, steps + backlash);
        }
        const double step_mm = sign / spm;
        double& pos = s.pos(a);
        pos = advance_position(pos, step_mm, first + backlash);
        if (reversing) {
            pos -= static_cast<double>(backlash) * sign / spm;
        }
        pos = advance_position(pos, step_mm, steps - first);
        s.last_dir[a] = sign;
        steps_[a] += steps + backlash;
        total += steps + backlash;
        if (interpolated_count(lead, ratio[a]) > interpolated_count(lead - 1, ratio[a])) {
            last_axis = a;
        }
    }
    pace_steps(period, move.pacing, step_access_cost(m, wires, costs_.port_access), total);
    s.last_output = wires == Wiring::phase_drivers ? phase_pattern[s.phase_index[last_axis]]
                                                   : s.step_mask[last_axis];
    return true;
}

// The steps of a planned move come at their planned ticks, each after a pump and before its port
// accesses, as the inline run makes them; where those costs leave a step late, the steps after it
// come as soon as they can. So the move takes its last step's tick or its steps' costs, whichever
// is longer, found from its ends.
bool CountingExecutor::run_ramped_move(Machine& m, const RampedMove& plan) {
    MachineState& s = m.state;
    const Wiring wires = wiring(m);
    const bool full_step = m.form.CheckBox12.checked();
    const std::int64_t freq = m.host.frequency();
    const std::int64_t access = step_access_cost(m, wires, costs_.port_access);
    std::int64_t total = 0;
    std::int64_t last_tick = 0;
    int last_axis = AXIS_X;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        const std::int64_t count = plan.steps[a];
        if (count == 0) {
            continue;
        }
        if (const std::int64_t tick = step_tick(plan, a, count, freq); tick >= last_tick) {
            last_tick = tick;
            last_axis = a;
        }
        const int sign = plan.sign[a];
        if (wires == Wiring::phase_drivers) {
            if (full_step && s.phase_index[a] % 2 == 0) {
                s.phase_index[a] = 1;
            }
            s.phase_index[a] = phase_after(s.phase_index[a], sign, full_step, count);
        }
        if (!plan.takes_up_slack) {
            s.pos(a) = advance_position(s.pos(a), sign / s.steps_per_mm[a], count);
        }
        s.last_dir[a] = sign;
        steps_[a] += count;
        total += count;
    }
    const std::int64_t origin = clock_;
    clock_ = std::max(pacing_deadline(origin, last_tick),
                      origin + (total - 1) * (costs_.pump + access) + costs_.pump) +
             access;
    stamp_ = pacing_deadline(origin, last_tick);
    s.last_output = wires == Wiring::phase_drivers ? phase_pattern[s.phase_index[last_axis]]
                                                   : s.step_mask[last_axis];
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
