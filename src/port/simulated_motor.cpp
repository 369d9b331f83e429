/*
 * Decides, step by step, whether a motor's rotor keeps up with the steps sent to it. `follows`
 * first carries the rotor forward to the moment of the step, then moves the field, checks the lag
 * and sets the point running at the field's new speed. `advance` cuts the elapsed time where that
 * point halts and hands each stretch to `run_free` or `track`. The state is carried from call to
 * call, so steps must arrive in time order.
 */
#include "port/simulated_motor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirtak {

namespace {

// Below these the rotor counts as on its point: far below a nanometre and a µm/s, far above the
// rounding of a long double over a table's length.
constexpr long double kOnPointMm = 1e-12L;
constexpr long double kOnSpeedMmS = 1e-9L;
// A motor's pieces of motion between two events: thrust, coast at the maximum, braking on the
// curve, ride. More only from rounding, which the last piece's plain coast absorbs.
constexpr int kMostPieces = 8;
// Two full steps of a half-stepping motor: past this lag the field pulls the rotor to another pole.
constexpr long double kLostUnits = 4;

long double sign_of(long double v) {
    return v < 0 ? -1.0L : 1.0L;
}

}  // namespace

bool SimulatedMotor::follows(std::int64_t time_ns, int direction, double length_mm,
                             double unit_mm) {
    const long double start = limits_.start_mm_s;
    const long double length = length_mm;
    const bool first = !sent_before_;
    if (first) {
        sent_before_ = true;
        last_sent_ns_ = time_ns;
        clock_ns_ = time_ns;
    }
    // This must come before the field moves: the rest of the last step's motion still halts at the
    // old `field_`.
    advance(time_ns);
    const std::int64_t interval_ns = time_ns - last_sent_ns_;
    // Lost steps update this too, so a stalled motor recovers only when the gap between two sent
    // steps is long enough: 0.01 mm at a start speed of 2 mm/s needs 5 ms.
    last_sent_ns_ = time_ns;
    long double rate = start;
    if (!first) {
        rate = interval_ns > 0 ? length * 1e9L / static_cast<long double>(interval_ns)
                               : std::numeric_limits<long double>::infinity();
    }
    if (stalled_) {
        if (rate > start) {
            return false;
        }
        stalled_ = false;
    }
    const long double before = field_;
    field_ += direction * length;
    if (std::fabs(field_ - rotor_) > kLostUnits * static_cast<long double>(unit_mm) + kOnPointMm) {
        field_ = before;
        stalled_ = true;
        // Clearing the speeds and the run makes the next step taken start from rest; `halt_ns_`
        // may stay old, as it is read only while the point moves.
        rotor_ = field_;
        speed_ = 0;
        point_ = field_;
        point_speed_ = 0;
        run_steps_ = 0;
        return false;
    }
    const long double speed = std::max(field_speed(time_ns, direction, rate, length), start);
    const long double duration_ns = length * 1e9L / speed;
    // The point starts again from the field's old place even if it had not got there, while the
    // rotor keeps its own position; the gap is what gets closed next.
    point_ = before;
    point_speed_ = direction * speed;
    halt_ns_ = time_ns + std::llround(duration_ns);
    // An infinite speed, from steps at one instant, gives a duration of 0, so the point jumps to
    // the field and stands; the infinite speed must not reach the integration.
    if (halt_ns_ == time_ns) {
        point_ = field_;
        point_speed_ = 0;
    }
    take_new_rate();
    return true;
}

long double SimulatedMotor::field_speed(std::int64_t time_ns, int direction, long double rate,
                                        long double length) {
    // A step at the start speed or below, as from standstill, or back the other way, starts a run
    // of its own.
    if (direction != run_direction_ || rate <= limits_.start_mm_s) {
        run_steps_ = 0;
        run_direction_ = direction;
    }
    constexpr int ring = kSpeedSteps + 1;
    run_times_[static_cast<std::size_t>(run_next_)] = time_ns;
    run_next_ = (run_next_ + 1) % ring;
    run_steps_ = std::min(run_steps_ + 1, ring);
    if (run_steps_ < 2) {
        return 0;
    }
    // After three steps in a new ring `run_next_` is 3 and the oldest is index 0; steps of 0.01 mm
    // sent 1 ms apart then give 2 * 0.01 mm over 2 ms, 10 mm/s.
    const int oldest = (run_next_ - run_steps_ + ring) % ring;
    const std::int64_t span_ns = time_ns - run_times_[static_cast<std::size_t>(oldest)];
    if (span_ns <= 0) {
        return std::numeric_limits<long double>::infinity();
    }
    return (run_steps_ - 1) * length * 1e9L / static_cast<long double>(span_ns);
}

void SimulatedMotor::advance(std::int64_t time_ns) {
    while (clock_ns_ < time_ns) {
        if (point_speed_ != 0 && halt_ns_ <= time_ns) {
            advance_rotor(static_cast<long double>(halt_ns_ - clock_ns_) / 1e9L);
            clock_ns_ = std::max(clock_ns_, halt_ns_);
            // `halt_ns_` is rounded to whole nanoseconds, so the point is set on the field
            // exactly.
            point_ = field_;
            point_speed_ = 0;
            take_new_rate();
            continue;
        }
        advance_rotor(static_cast<long double>(time_ns - clock_ns_) / 1e9L);
        clock_ns_ = time_ns;
    }
}

void SimulatedMotor::take_new_rate() {
    const long double start = limits_.start_mm_s;
    if (std::fabs(point_speed_) > start && std::fabs(speed_) <= start) {
        speed_ = std::copysign(start, point_speed_);
    }
}

void SimulatedMotor::advance_rotor(long double seconds) {
    if (seconds <= 0) {
        return;
    }
    if (std::fabs(point_speed_) <= limits_.start_mm_s) {
        run_free(seconds);
    } else {
        track(seconds);
    }
}

void SimulatedMotor::ride(long double seconds) {
    point_ += point_speed_ * seconds;
    rotor_ = point_;
    speed_ = point_speed_;
}

void SimulatedMotor::run_free(long double seconds) {
    const long double start = limits_.start_mm_s;
    const long double accel = limits_.accel_mm_s2;
    while (seconds > 0) {
        if (std::fabs(speed_) > start) {
            // Above the start speed the rotor sheds its speed at the acceleration first.
            const long double braking = -sign_of(speed_) * accel;
            const long double to_start = (std::fabs(speed_) - start) / accel;
            const long double piece = std::min(to_start, seconds);
            rotor_ += speed_ * piece + braking * piece * piece / 2;
            speed_ = piece == to_start ? std::copysign(start, speed_) : speed_ + braking * piece;
            point_ += point_speed_ * piece;
            seconds -= piece;
            continue;
        }
        const long double apart = rotor_ - point_;
        if (std::fabs(apart) <= kOnPointMm) {
            ride(seconds);
            return;
        }
        const long double toward = -sign_of(apart);
        speed_ = toward * start;
        // A point running away at the start speed gives 0 here, so the rotor keeps its gap until
        // the point halts.
        const long double closing = toward * (speed_ - point_speed_);
        const long double to_meet =
            closing > 0 ? std::fabs(apart) / closing : std::numeric_limits<long double>::infinity();
        const long double piece = std::min(to_meet, seconds);
        rotor_ += speed_ * piece;
        point_ += point_speed_ * piece;
        seconds -= piece;
        if (piece == to_meet) {
            rotor_ = point_;
        }
    }
}

void SimulatedMotor::track(long double seconds) {
    const long double accel = limits_.accel_mm_s2;
    const long double top = limits_.max_mm_s;
    bool on_curve = false;
    for (int pieces = 0; seconds > 0 && pieces < kMostPieces; ++pieces) {
        const long double apart = rotor_ - point_;
        const long double faster = speed_ - point_speed_;
        if (std::fabs(apart) <= kOnPointMm && std::fabs(faster) <= kOnSpeedMmS) {
            ride(seconds);
            return;
        }
        // Positive: the rotor brakes now to meet the point at its speed.
        const long double switching = apart + faster * std::fabs(faster) / (2 * accel);
        long double thrust = 0;
        long double piece = 0;
        // Once braking has begun it is kept to its end, since rounding in `switching` could
        // otherwise turn the thrust round again.
        if (on_curve || std::fabs(switching) <= kOnPointMm) {
            on_curve = true;
            thrust = -sign_of(faster) * accel;
            piece = std::fabs(faster) / accel;
        } else {
            const long double g = sign_of(switching);
            thrust = -g * accel;
            // With an acceleration of 100, a rotor 1 mm behind at the point's speed gets `room`
            // 100 and thrusts for 0.1 s, gaining 0.5 mm and 10 mm/s; braking for another 0.1 s
            // covers the rest.
            const long double room = faster * faster / 2 + g * accel * apart;
            piece = (g * faster + std::sqrt(std::max(room, 0.0L))) / accel;
        }
        bool reaches_top = false;
        if (std::fabs(speed_) >= top && (thrust > 0) == (speed_ > 0)) {
            // At the maximum the rotor coasts until braking would meet the point.
            thrust = 0;
            // With an acceleration of 100, a rotor 1 mm behind and 5 mm/s faster has `switching`
            // -0.875 and coasts 0.175 s, leaving 0.125 mm to brake in. A point it does not gain on
            // gives a coast without end.
            const long double to_curve = faster != 0 ? -switching / faster : 0;
            piece = to_curve > 0 ? to_curve : std::numeric_limits<long double>::infinity();
            on_curve = false;
        } else {
            const long double to_top = (std::copysign(top, thrust) - speed_) / thrust;
            if (to_top > 0 && to_top < piece) {
                piece = to_top;
                reaches_top = true;
            }
        }
        const long double taken = std::min(piece, seconds);
        rotor_ += speed_ * taken + thrust * taken * taken / 2;
        speed_ += thrust * taken;
        point_ += point_speed_ * taken;
        seconds -= taken;
        if (taken < piece) {
            return;
        }
        if (reaches_top) {
            speed_ = std::copysign(top, thrust);
            on_curve = false;
        } else if (on_curve) {
            // Braking ends on the point at its speed; setting both exactly drops the rounding, so
            // the next pass rides.
            rotor_ = point_;
            speed_ = point_speed_;
        } else {
            on_curve = true;
        }
    }
    if (seconds > 0) {
        rotor_ += speed_ * seconds;
        point_ += point_speed_ * seconds;
    }
}

}  // namespace mirtak
