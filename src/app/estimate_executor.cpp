#include "app/estimate_executor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/machine_state.h"
#include "core/moves.h"
#include "core/step_count.h"

namespace mirtak {

namespace {

constexpr std::size_t kMostProgressPoints = 2048;

}  // namespace

EstimateExecutor::EstimateExecutor(CountingCosts costs, const MachineState& s,
                                   JobEstimate& estimate, const std::atomic<bool>& cancelled)
    : CountingExecutor(costs), estimate_(estimate), cancelled_(cancelled) {
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        estimate_.low[axis] = s.pos(axis);
        estimate_.high[axis] = s.pos(axis);
        target_[axis] = s.pos(axis);
        mark_[axis] = s.pos(axis);
        slack_[axis] = 0.5 / std::fabs(s.steps_per_mm[axis]);
    }
    estimate_.table = {s.table_x, s.table_y, s.table_z};
    spindle_on_ = s.spindle_bits != 0;
}

bool EstimateExecutor::run_steps(Machine& m, const StepRun& run) {
    MachineState& s = m.state;
    if (cancelled_) {
        s.stop_flag = true;
        return false;
    }
    const bool z_run = run.axis == AXIS_Z;
    const bool was_below = z_run && below_travel_height(s, s.pos_z);
    // The spindle bit goes out with the bytes of the run's first step, after its pacing wait:
    // when it switches the spindle, that step is counted apart so that the switching falls at
    // its time.
    if (run.count > 0 && ((s.spindle_bits & spindle_bit) != 0) == spindle_on_) {
        CountingExecutor::run_steps(m, run);
        record_progress();
    } else if (run.count > 0) {
        const std::int64_t before = steps(run.axis);
        StepRun first = run;
        first.count = 1;
        CountingExecutor::run_steps(m, first);
        if (steps(run.axis) > before) {
            port_output(s.spindle_bits);
        }
        StepRun rest = run;
        rest.count = run.count - 1;
        CountingExecutor::run_steps(m, rest);
        record_progress();
    }
    // Where the tool stands once lpt_out has taken the backlash take-up off the position: the
    // take-up steps move the motor, not the tool.
    const std::int64_t backlash =
        s.last_dir[run.axis] != run.sign
            ? std::llabs(round_to_steps(static_cast<long double>(s.backlash_mm[run.axis]) *
                                        run.steps_per_mm))
            : 0;
    const double at = s.pos(run.axis) - static_cast<double>(backlash) * run.sign / run.steps_per_mm;
    estimate_.low[run.axis] = std::min(estimate_.low[run.axis], at);
    estimate_.high[run.axis] = std::max(estimate_.high[run.axis], at);
    if (z_run) {
        const bool is_below = below_travel_height(s, at);
        estimate_.lifts += was_below && !is_below ? 1 : 0;
        estimate_.plunges += !was_below && is_below ? 1 : 0;
    }
    if (!estimate_.first_exit && off_table(run.axis, at)) {
        estimate_.first_exit = TableExit{s.job_line, run.axis, target_[run.axis]};
    }
    return true;
}

// A move counted whole is watched from its ends: every axis goes one way through it, so its
// extent and whether the tool crossed the travel height are those of its first and last points.
// Where the spindle switches with its first step or a run may leave the table first, the runs
// are counted and watched one by one.
bool EstimateExecutor::run_move(Machine& m, const CoordinatedMove& move) {
    MachineState& s = m.state;
    if (cancelled_) {
        s.stop_flag = true;
        return false;
    }
    const bool spindle_switches = ((s.spindle_bits & spindle_bit) != 0) != spindle_on_;
    const bool was_below = below_travel_height(s, s.pos_z);
    if (spindle_switches || may_leave_table(s, move) || !count_whole_move(m, move)) {
        return MotionExecutor::run_move(m, move);
    }
    record_progress();
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        if (move.delta[axis] != 0) {
            estimate_.low[axis] = std::min(estimate_.low[axis], s.pos(axis));
            estimate_.high[axis] = std::max(estimate_.high[axis], s.pos(axis));
        }
    }
    if (move.delta[AXIS_Z] != 0) {
        const bool is_below = below_travel_height(s, s.pos_z);
        estimate_.lifts += was_below && !is_below ? 1 : 0;
        estimate_.plunges += !was_below && is_below ? 1 : 0;
    }
    return true;
}

bool EstimateExecutor::may_leave_table(const MachineState& s, const CoordinatedMove& move) const {
    if (estimate_.first_exit) {
        return false;
    }
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        if (move.delta[axis] == 0) {
            continue;
        }
        // Both ends, each widened by a step and the backlash, which the first run takes up.
        const double reach = 1 / std::fabs(s.steps_per_mm[axis]) + s.backlash_mm[axis];
        const double end = s.pos(axis) + move.delta[axis] / s.steps_per_mm[axis];
        for (const double at :
             {s.pos(axis) - reach, s.pos(axis) + reach, end - reach, end + reach}) {
            if (off_table(axis, at)) {
                return true;
            }
        }
    }
    return false;
}

bool EstimateExecutor::release_motors(Machine& m, int attempts) {
    CountingExecutor::release_motors(m, attempts);
    port_output(0);
    return true;
}

bool EstimateExecutor::write_output(Machine& m, int value) {
    CountingExecutor::write_output(m, value);
    port_output(value);
    return true;
}

void EstimateExecutor::move_started(Machine& m, const AxisTable<double>& target) {
    end_move(m.state);
    target_ = target;
}

void EstimateExecutor::end_move(const MachineState& s) {
    const double length = std::hypot(s.pos_x - mark_[AXIS_X], s.pos_y - mark_[AXIS_Y]);
    (below_travel_height(s, mark_[AXIS_Z]) || below_travel_height(s, s.pos_z)
         ? estimate_.work_mm
         : estimate_.travel_mm) += length;
    for (int axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        mark_[axis] = s.pos(axis);
    }
}

// A point every `progress_stride_` steps; when there are too many, every other one goes and the
// stride doubles, so that a long job keeps as many points, as evenly spread, as a short.
void EstimateExecutor::record_progress() {
    const std::int64_t done = steps(AXIS_X) + steps(AXIS_Y) + steps(AXIS_Z);
    if (done < next_progress_point_) {
        return;
    }
    progress_.emplace_back(done, elapsed());
    if (progress_.size() >= kMostProgressPoints) {
        std::size_t kept = 0;
        for (std::size_t i = 1; i < progress_.size(); i += 2) {
            progress_[kept++] = progress_[i];
        }
        progress_.resize(kept);
        progress_stride_ *= 2;
    }
    next_progress_point_ = progress_.back().first + progress_stride_;
}

// A byte reaches the port now: the spindle switches with its bit 7.
void EstimateExecutor::port_output(int value) {
    const bool on = (value & spindle_bit) != 0;
    if (on == spindle_on_) {
        return;
    }
    if (on) {
        spindle_since_ = elapsed();
    } else {
        spindle_ticks_ += elapsed() - spindle_since_;
    }
    spindle_on_ = on;
}

// Beyond the table by more than half a step: 0..table on X and Y, up to the table's Z travel.
bool EstimateExecutor::off_table(int axis, double at) const {
    return at > estimate_.table[axis] + slack_[axis] || (axis != AXIS_Z && at < -slack_[axis]);
}

}  // namespace mirtak
