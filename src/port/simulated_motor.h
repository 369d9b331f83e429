#pragma once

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

// One simulated motor that falls out of step as a real one does when its steps come faster than
// it can follow. Each step sent implies a rate: its length over the time since the step sent
// before it on this motor, signed by the motor's direction. The first step a motor is sent starts
// it from standstill and is followed. Every later one is followed when
//   |rate| <= start, or
//   |rate| <= max and |rate - speed| <= accel * dt,
// where speed is the rate of the last step followed and dt the time between the middles of the two
// steps' intervals, (interval then + interval now) / 2. The rate of an interval is the mean speed
// over it, which under a constant acceleration is the speed at its middle: a ramp at exactly
// `accel` meets the rule with equality at every step, and a reversal at speed needs the whole
// change of speed, through zero. A motor whose speed is at or below the start speed counts as
// running at the start speed, in the new step's direction, over one step's interval at that speed
// (after a pause it could have been): speed = ±start, interval then = length / start.
// A step not followed is lost and the motor stalls: every step after it is lost too until one
// comes at or below the start speed, which it follows again.
// The clock is the machine's, in whole ns: a ramp planned at exactly the limits meets the rule with
// equality, and the rounding of its times to the clock decides; plan below them.
class SimulatedMotor {
  public:
    explicit SimulatedMotor(MotorLimits limits) : limits_(limits) {}

    const MotorLimits& limits() const { return limits_; }
    // New limits; what the motor is doing now stays.
    void set_limits(MotorLimits limits) { limits_ = limits; }

    // A step of length_mm (> 0) in direction (+1 or -1) sent at time_ns: whether the rotor follows.
    bool follows(std::int64_t time_ns, int direction, double length_mm);
    bool stalled() const { return stalled_; }

  private:
    MotorLimits limits_;
    bool sent_before_ = false;
    std::int64_t last_sent_ns_ = 0;
    bool stalled_ = false;
    // The rate of the last step followed (mm/s, signed) and its interval (s).
    long double speed_ = 0;
    long double interval_s_ = 0;
};

}  // namespace mirtak
