#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/axis_table.h"
#include "core/machine_state.h"
#include "core/motion_executor.h"
#include "core/step_count.h"

namespace mirtak {

// The interpolation of a straight move of `delta` steps: in each of its lead iterations (the
// largest |delta|) every axis, X first, makes the steps that bring its count to
// interpolated_count(i, its ratio). The bytes of every job rest on this rule.
std::int64_t lead_iterations(const CoordinatedMove& move);
AxisTable<double> interpolation_ratios(const CoordinatedMove& move);

// The move's runs in their order, each handed to `run(axis, signed steps)` as lpt_out takes it;
// after each iteration a stop_flag set ends the walk (steps of one axis still gathering for a
// joined run are dropped then, as lpt_out would refuse them). False when stop_flag ended the move.
template <typename Run>
bool walk_runs(const MachineState& s, const CoordinatedMove& move, Run run) {
    const std::int64_t lead = lead_iterations(move);
    const AxisTable<double> ratio = interpolation_ratios(move);
    AxisTable<std::int64_t> done{0, 0, 0};
    int run_axis = AXIS_X;
    std::int32_t run_steps = 0;
    for (std::int64_t i = 1; i <= lead; ++i) {
        for (int a = AXIS_X; a <= AXIS_Z; ++a) {
            const std::int64_t count = interpolated_count(i, ratio[a]);
            const auto step = static_cast<std::int32_t>(count - done[a]);
            done[a] = count;
            if (step == 0) {
                continue;
            }
            const std::int32_t steps = move.delta[a] > 0 ? step : -step;
            if (!move.joined_runs) {
                run(a, steps);
                continue;
            }
            if (a != run_axis && run_steps != 0) {
                run(run_axis, run_steps);
                run_steps = 0;
            }
            run_axis = a;
            run_steps += steps;
        }
        if (s.stop_flag) {
            return false;
        }
    }
    if (run_steps != 0) {
        run(run_axis, run_steps);
    }
    return !s.stop_flag;
}

}  // namespace mirtak
