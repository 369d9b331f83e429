#include "port/simulated_motor.h"

#include <cmath>

namespace mirtak {

bool SimulatedMotor::follows(std::int64_t time_ns, int direction, double length_mm) {
    if (!sent_before_) {
        sent_before_ = true;
        last_sent_ns_ = time_ns;
        return true;
    }
    const std::int64_t interval_ns = time_ns - last_sent_ns_;
    last_sent_ns_ = time_ns;
    const long double start = limits_.start_mm_s;
    bool followed = false;
    long double rate = 0;
    long double interval = 0;
    // Two steps at one instant imply a rate no motor follows.
    if (interval_ns > 0) {
        interval = static_cast<long double>(interval_ns) / 1e9L;
        rate = direction * static_cast<long double>(length_mm) / interval;
        const long double magnitude = std::fabs(rate);
        if (magnitude <= start) {
            followed = true;
        } else if (!stalled_ && magnitude <= limits_.max_mm_s) {
            const bool above_start = std::fabs(speed_) > start;
            const long double from = above_start ? speed_ : std::copysign(start, rate);
            const long double before = above_start ? interval_s_ : length_mm / start;
            followed = std::fabs(rate - from) <= limits_.accel_mm_s2 * (before + interval) / 2;
        }
    }
    stalled_ = !followed;
    if (followed) {
        speed_ = rate;
        interval_s_ = interval;
    }
    return followed;
}

}  // namespace mirtak
