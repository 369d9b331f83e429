/*
 * Works out when each step of a ramped move is due, and only reads MachineState. move_unit turns
 * step counts into a direction and a length, path_limits and asked_speed give the speeds along
 * that line, and planned hands them to plan_ramp. The stepping loop then uses step_distance and
 * step_tick to place a step on the profile, and next_axis to merge the axes into one sequence.
 */
#include "core/ramped_move.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mirtak {

namespace {

// The planned acceleration and speeds stay this share below the settings: the step times are
// whole ticks, and a motor judges each step against the one before it, so a ramp at exactly the
// limit would be lost on the rounding of a tick.
constexpr long double kAccelShare = 0.85L;
constexpr long double kSpeedShare = 0.99L;

}  // namespace

// An axis that covers `share` mm per mm of line allows its own limit divided by share. With unit
// (0.6, 0.8, 0) and both max speeds 10, X allows 16.7 and Y 12.5, so top is 12.5, or 12.375 after
// kSpeedShare.
PathLimits path_limits(const MachineState& s, const AxisTable<long double>& unit) {
    PathLimits limits;
    bool first = true;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        const long double share = std::fabs(unit[a]);
        if (share == 0) {
            continue;
        }
        const long double start = s.start_speed[a] / share;
        const long double accel = s.acceleration[a] / share;
        const long double top = s.max_speed[a] / share;
        // The first moving axis sets the limits outright, since the initial zeros would win every
        // minimum.
        limits.start = first ? start : std::min(limits.start, start);
        limits.accel = first ? accel : std::min(limits.accel, accel);
        limits.top = first ? top : std::min(limits.top, top);
        first = false;
    }
    limits.start *= kSpeedShare;
    limits.accel *= kAccelShare;
    limits.top *= kSpeedShare;
    return limits;
}

bool ramps_apply(const MachineState& s, const CoordinatedMove& move) {
    bool steps = false;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        if (move.delta[a] == 0) {
            continue;
        }
        // Written as a negated comparison so that a NaN acceleration is turned down too. One such
        // axis takes the whole move off ramps, and a zero steps_per_mm would make move_unit divide
        // by zero.
        if (!(s.acceleration[a] > 0) || !std::isfinite(s.steps_per_mm[a]) ||
            s.steps_per_mm[a] == 0) {
            return false;
        }
        steps = true;
    }
    return steps;
}

AxisTable<long double> move_unit(const MachineState& s, const CoordinatedMove& move,
                                 long double& length) {
    AxisTable<long double> mm{0, 0, 0};
    long double squared = 0;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        // 300 and 400 steps at 100 per mm give 3 and 4 mm, a length of 5 and the unit (0.6, 0.8,
        // 0). A negative steps_per_mm turns the sign, so the unit points along the coordinates and
        // not the motor directions.
        mm[a] = static_cast<long double>(move.delta[a]) / s.steps_per_mm[a];
        squared += mm[a] * mm[a];
    }
    length = std::sqrt(squared);
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        mm[a] = length > 0 ? mm[a] / length : 0;
    }
    return mm;
}

long double asked_speed(const CoordinatedMove& move, const AxisTable<long double>& unit) {
    if (move.feed > 0) {
        return move.feed;
    }
    long double speed = 0;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        if (unit[a] != 0) {
            // X at 6 mm/s with unit 0.6 allows 10 along the line, Y at 4 with 0.8 allows 5, and
            // the result is 5.
            const long double along = move.speed[a] / std::fabs(unit[a]);
            speed = speed == 0 ? along : std::min(speed, along);
        }
    }
    return speed;
}

namespace {

RampedMove planned(const AxisTable<std::int32_t>& delta, const PathLimits& limits,
                   long double length, long double asked, long double entry, long double exit) {
    RampedMove plan;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        plan.steps[a] = std::llabs(static_cast<std::int64_t>(delta[a]));
        plan.sign[a] = delta[a] < 0 ? -1 : 1;
    }
    const long double top = std::min(asked, limits.top);
    const long double from = entry > 0 ? entry : limits.start;
    const long double to = exit > 0 ? exit : limits.start;
    plan.profile = plan_ramp(length, from, top, to, limits.accel);
    // A move slower than the start speed needs no ramp to halt, so start is held to top and a STOP
    // ends it where it is.
    plan.start = std::min(limits.start, top);
    plan.stop_accel = limits.accel;
    return plan;
}

}  // namespace

RampedMove plan_ramped_move(const MachineState& s, const CoordinatedMove& move, long double entry,
                            long double exit) {
    long double length = 0;
    const AxisTable<long double> unit = move_unit(s, move, length);
    return planned(move.delta, path_limits(s, unit), length, asked_speed(move, unit), entry, exit);
}

RampedMove plan_slack_take_up(const MachineState& s, int axis, int sign, std::int64_t steps) {
    AxisTable<std::int32_t> delta{0, 0, 0};
    delta[axis] = static_cast<std::int32_t>(sign * steps);
    AxisTable<long double> unit{0, 0, 0};
    unit[axis] = 1;
    const PathLimits limits = path_limits(s, unit);
    // limits.top goes in as the speed asked for, so the take-up runs as fast as the axis's ramp
    // allows.
    RampedMove plan =
        planned(delta, limits, static_cast<long double>(steps) / std::fabs(s.steps_per_mm[axis]),
                limits.top, 0, 0);
    plan.takes_up_slack = true;
    return plan;
}

long double step_distance(const RampedMove& plan, int axis, std::int64_t k) {
    return static_cast<long double>(k) / static_cast<long double>(plan.steps[axis]) *
           plan.profile.length;
}

std::int64_t step_tick(const RampedMove& plan, int axis, std::int64_t k, std::int64_t freq) {
    // Each tick is computed from the move's start and not added to the one before, so the rounding
    // does not build up over many steps.
    return static_cast<std::int64_t>(std::nearbyint(
        time_at(plan.profile, step_distance(plan, axis, k)) * static_cast<long double>(freq)));
}

int next_axis(const RampedMove& plan, const AxisTable<std::int64_t>& made,
              const AxisTable<std::int64_t>& due) {
    int next = 0;
    for (int a = AXIS_X; a <= AXIS_Z; ++a) {
        // The strict comparison leaves a tie with the earlier axis, and 0 can stand for none
        // because it is no axis's index.
        if (made[a] < plan.steps[a] && (next == 0 || due[a] < due[next])) {
            next = a;
        }
    }
    return next;
}

}  // namespace mirtak
