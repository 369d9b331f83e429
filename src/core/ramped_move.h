#pragma once

#include <cstdint>

#include "core/axis_table.h"
#include "core/machine_state.h"
#include "core/motion_executor.h"
#include "core/ramp_profile.h"

namespace mirtak {

// A straight move on ramps: the steps of every axis it moves on one time law along the line, so
// that the axes keep to the line while its speed changes. Each axis's steps are evenly spaced
// along the line, and the move's steps, of all its axes, go out in the order of their times
// (X, Y, Z where two fall on one tick). Step k (1..steps) of an axis is due when the tool has
// come k / steps of the length, so that a move's first step ends an interval begun at its start
// and its last step is its end.
struct RampedMove {
    AxisTable<std::int64_t> steps{0, 0, 0};
    // Motor direction of each axis that steps.
    AxisTable<int> sign{1, 1, 1};
    RampProfile profile;
    // The speed along the line at which the axes start and stop without a ramp, mm/s.
    long double start = 0;
    // How fast a STOP slows the move, mm/s²: as fast as its planned ramps. Nearer the axes'
    // limits the rounding of step times to ticks loses steps of a motor at those limits.
    long double stop_accel = 0;
    // The backlash take-up: steps that turn the motor and leave the tool where it is.
    bool takes_up_slack = false;
};

// What the machine's axes allow a move along the unit direction `unit` (mm of each axis per mm
// of the line): the speed it may start and stop at without a ramp, its acceleration and its top
// speed, each the tightest of its axes', with a share held back for the clock's rounding of step
// times and the motor's own tolerance.
struct PathLimits {
    long double start = 0;
    // How fast a STOP slows the move, mm/s²: as fast as its planned ramps. Nearer the axes'
    // limits the rounding of step times to ticks loses steps of a motor at those limits.
    long double stop_accel = 0;
    long double accel = 0;
    long double top = 0;
};
PathLimits path_limits(const MachineState& s, const AxisTable<long double>& unit);

// Whether the move goes on ramps: it has steps, and every axis it moves has an acceleration.
bool ramps_apply(const MachineState& s, const CoordinatedMove& move);

// The move's line in mm per axis and its length, from its step counts.
AxisTable<long double> move_unit(const MachineState& s, const CoordinatedMove& move,
                                 long double& length);

// The speed the move asks for along its line: its feed, or where it has none, the highest at
// which no axis goes faster than its own speed.
long double asked_speed(const CoordinatedMove& move, const AxisTable<long double>& unit);

// The move planned from `entry` to `exit` (mm/s along its line), starting and ending no faster
// than the start speed when those are 0 or below.
RampedMove plan_ramped_move(const MachineState& s, const CoordinatedMove& move,
                            long double entry = 0, long double exit = 0);

// The take-up of `steps` backlash steps on `axis` in motor direction `sign`, on the axis's own
// ramp.
RampedMove plan_slack_take_up(const MachineState& s, int axis, int sign, std::int64_t steps);

// How far along the line step k (1..steps[axis]) of `axis` is due, mm.
long double step_distance(const RampedMove& plan, int axis, std::int64_t k);

// When step k (1..steps[axis]) of `axis` is due, in ticks of a counter of `freq` from the
// move's start: the planned time rounded to the nearest tick.
std::int64_t step_tick(const RampedMove& plan, int axis, std::int64_t k, std::int64_t freq);

// The axis whose step comes next, given how many each has made; 0 when all are made.
int next_axis(const RampedMove& plan, const AxisTable<std::int64_t>& made,
              const AxisTable<std::int64_t>& due);

}  // namespace mirtak
