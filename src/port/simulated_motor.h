#pragma once

#include <array>
#include <cstdint>

namespace mirtak {

// What a stepper motor with its load can do, in mm of its axis's coordinate: the start speed it
// takes from standstill without a ramp (and may drop to at once), the acceleration its torque
// allows, and the speed above which it cannot follow at all.
struct MotorLimits {
    double start_mm_s = 0;
    double accel_mm_s2 = 0;
    double max_mm_s = 0;

    bool operator==(const MotorLimits&) const = default;
};

// One simulated motor: a field that moves a step at each step it is sent, and a rotor with a
// position and a speed that follows it as far as its torque allows.
//
// The rotor chases the field's motion: after each step the field is taken to run from where it
// stood before the step to where the step put it, at the field's speed, and to halt there; the
// rotor is steered onto that running point as fast as its limits allow. The field's speed is its
// mean over the last steps it made one way (up to kSpeedSteps of them since a step at the start
// speed or below, a turn or a stall), never below the start speed, at which a single step is taken:
// the rotor's inertia carries it over a step a few µs off its rhythm, as a step behind another
// axis's on a slow port comes. Below the start speed the rotor's speed is free: it starts, stops
// and reverses at once and runs at the start speed toward the point until it meets it, then rides
// with it. Above it the rotor speeds up or slows down at `accel` at most, never past `max`, by the
// time-optimal rule of a bounded acceleration (full thrust toward the point, then full braking on
// the curve that meets it at its own speed), and rides with the point once it has met it. A rotor
// above the start speed whose point runs at the start speed or below brakes at `accel` down to the
// start speed. Between steps the rotor's motion is integrated exactly, its acceleration constant on
// each piece.
//
// The rotor loses synchronism when, at a step, it lies more than two full steps from the field,
// counted as four of the machine's units (a half step of the phase drivers, whose full-step wiring
// moves two at a step; a driver's step on Step/Dir, taken as a half-stepping drive's): that step is
// lost, the rotor settles on the field as it stood and stalls, and every later step is lost too
// until one comes at the start speed or below, which it takes as from standstill. Steps at one
// instant are followed while the field stays within that angle.
// The first step a motor is sent starts it from standstill. The clock is the machine's, in ns.
class SimulatedMotor {
  public:
    explicit SimulatedMotor(MotorLimits limits) : limits_(limits) {}

    const MotorLimits& limits() const { return limits_; }
    // New limits; what the motor is doing now stays.
    void set_limits(MotorLimits limits) { limits_ = limits; }

    // A step of length_mm (> 0) in direction (+1 or -1) sent at time_ns, on a machine whose unit is
    // unit_mm: whether the rotor follows.
    bool follows(std::int64_t time_ns, int direction, double length_mm, double unit_mm);
    bool stalled() const { return stalled_; }

  private:
    // The steps the field's speed is taken over.
    static constexpr int kSpeedSteps = 8;

    // The field's speed (mm/s) over the steps since it last stood, this one at time_ns with its
    // own rate included.
    long double field_speed(std::int64_t time_ns, int direction, long double rate,
                            long double length);
    // Moves the rotor and the point it chases on to time_ns.
    void advance(std::int64_t time_ns);
    void advance_rotor(long double seconds);
    void ride(long double seconds);
    void run_free(long double seconds);
    void track(long double seconds);
    // What the rotor may do at once when the point's speed changes.
    void take_new_rate();

    MotorLimits limits_;
    bool sent_before_ = false;
    bool stalled_ = false;
    std::int64_t last_sent_ns_ = 0;
    std::int64_t clock_ns_ = 0;
    // mm from where the motor started, and mm/s; the point halts at `field_` at `halt_ns_`.
    long double field_ = 0;
    long double rotor_ = 0;
    long double speed_ = 0;
    long double point_ = 0;
    long double point_speed_ = 0;
    std::int64_t halt_ns_ = 0;
    // The times of the last steps one way, a ring from `run_next_`; `run_steps_` of them are
    // this run's.
    std::array<std::int64_t, kSpeedSteps + 1> run_times_{};
    int run_next_ = 0;
    int run_steps_ = 0;
    int run_direction_ = 0;
};

}  // namespace mirtak
