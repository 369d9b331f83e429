/*
 * Computes a speed profile in closed form and evaluates it by distance. plan_ramp first lowers the
 * entry and exit speeds to what the length permits, then fixes the cruise speed and the two points
 * where the phases change, and last the times at them. speed_at and time_at choose the phase by
 * comparing the distance with those points. It all rests on v² = u² + 2ad.
 */
#include "core/ramp_profile.h"

#include <algorithm>
#include <cmath>

namespace mirtak {

namespace {

// The time to cover `distance` from speed `from` at a constant rate of change whose speed at the
// far end is `to`: 2d / (from + to), which keeps its digits where the two speeds are close.
long double ramp_time(long double distance, long double from, long double to) {
    const long double sum = from + to;
    return sum > 0 ? 2 * distance / sum : 0;
}

}  // namespace

RampProfile plan_ramp(long double length, long double entry, long double top, long double exit,
                      long double accel) {
    RampProfile p;
    p.length = std::max(length, 0.0L);
    p.accel = accel;
    const long double reach = 2 * accel * p.length;
    entry = std::min(entry, top);
    exit = std::min(exit, top);
    // Each end is held to what the other can reach over the length. With length 1, accel 100,
    // entry 30 and exit 0, reach is 200: the exit stays 0 and the entry falls to about 14.1.
    exit = std::min(exit, std::sqrt(entry * entry + reach));
    entry = std::min(entry, std::sqrt(exit * exit + reach));
    p.entry = entry;
    p.exit = exit;
    const long double up = (top * top - entry * entry) / (2 * accel);
    const long double down = (top * top - exit * exit) / (2 * accel);
    if (up + down <= p.length) {
        p.cruise = top;
        p.accel_end = up;
        p.decel_start = p.length - down;
    } else {
        // The peak at which the two ramps exactly fill the length. From 0 to 0 over 1 mm at accel
        // 100, reach is 200, the peak 10 and accel_end 0.5.
        p.cruise = std::sqrt((reach + entry * entry + exit * exit) / 2);
        p.accel_end =
            std::clamp((p.cruise * p.cruise - entry * entry) / (2 * accel), 0.0L, p.length);
        p.decel_start = p.accel_end;
    }
    p.accel_time = ramp_time(p.accel_end, entry, p.cruise);
    p.decel_time = p.accel_time + (p.cruise > 0 ? (p.decel_start - p.accel_end) / p.cruise : 0.0L);
    p.total_time = p.decel_time + ramp_time(p.length - p.decel_start, p.cruise, exit);
    return p;
}

long double speed_at(const RampProfile& p, long double distance) {
    if (distance <= p.accel_end) {
        return std::sqrt(p.entry * p.entry + 2 * p.accel * std::max(distance, 0.0L));
    }
    if (distance <= p.decel_start) {
        return p.cruise;
    }
    const long double past = std::min(distance, p.length) - p.decel_start;
    // Rounding can take the difference just below zero at the end of a ramp down to 0, where the
    // square root would give NaN.
    return std::sqrt(std::max(p.cruise * p.cruise - 2 * p.accel * past, 0.0L));
}

long double time_at(const RampProfile& p, long double distance) {
    if (distance <= p.accel_end) {
        const long double d = std::max(distance, 0.0L);
        return ramp_time(d, p.entry, speed_at(p, d));
    }
    if (distance <= p.decel_start) {
        return p.accel_time + (distance - p.accel_end) / p.cruise;
    }
    const long double past = std::min(distance, p.length) - p.decel_start;
    return p.decel_time + ramp_time(past, p.cruise, speed_at(p, distance));
}

}  // namespace mirtak
