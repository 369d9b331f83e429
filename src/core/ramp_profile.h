#pragma once

namespace mirtak {

// The speed along a move over its length, mm and mm/s: from `entry` up at `accel` to `cruise`,
// on at that speed, and down at `accel` to `exit`; a triangle, whose cruise is its peak and
// lasts no time, where the length leaves no room to reach the top speed asked for.
struct RampProfile {
    long double length = 0;
    long double entry = 0;
    long double cruise = 0;
    long double exit = 0;
    long double accel = 0;
    // Where the speeding up ends and the slowing down begins, mm from the start.
    long double accel_end = 0;
    long double decel_start = 0;
    // The time at those two points and at the end, s from the start.
    long double accel_time = 0;
    long double decel_time = 0;
    long double total_time = 0;
};

// The fastest profile over `length` that starts at `entry`, ends at `exit` and never goes above
// `top` or changes its speed faster than `accel` (> 0). An entry or exit above `top` is taken as
// `top`, and one that the length cannot reach from the other end as the most it can.
RampProfile plan_ramp(long double length, long double entry, long double top, long double exit,
                      long double accel);

// When the move reaches `distance` (0 to its length) mm from its start, s.
long double time_at(const RampProfile& p, long double distance);

// The speed at `distance` mm from the start, mm/s.
long double speed_at(const RampProfile& p, long double distance);

}  // namespace mirtak
