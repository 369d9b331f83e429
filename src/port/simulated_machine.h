#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "port/simulated_motor.h"

namespace mirtak {

// One register access as the simulated port saw it, stamped by the machine's clock.
struct RecordedAccess {
    std::int64_t time_ns = 0;
    bool write = false;
    std::uint8_t address = 0;
    std::uint8_t value = 0;
};

// What one motor of the simulated machine has done since the start (or the last reset).
struct SimAxis {
    std::int64_t position = 0;   // motor units: half-steps in phase wiring, steps in Step/Dir
    std::int64_t steps = 0;      // motion events (a full step in phase wiring counts once; a
                                 // step the motor did not follow is none)
    std::int64_t reversals = 0;  // changes of the motion direction
    std::int64_t faults = 0;     // pattern changes the half-step order cannot explain
    int direction = 0;           // +1 or -1 of the last motion event, 0 before the first
};

// The machine behind the simulated SPP port at $378: motor drivers decoded from the data writes,
// the spindle on data bit 7, and four limit switches on the status inputs.
//
// Axes are numbered 1 = X, 2 = Y, 3 = Z as everywhere in the program.
class SimulatedMachine {
  public:
    SimulatedMachine();
    ~SimulatedMachine();

    // Wiring of the drivers. Phase: a write with latch line 4, 5 or 6 high stores the low nibble
    // into the X, Y or Z driver; the motor follows the half-step order 1, 3, 2, 6, 4, 12, 8, 9;
    // pattern 0 releases the coils. Step/Dir: a rising edge on step_mask[axis] moves the motor by
    // one step, +1 when dir_mask[axis] is high in that byte, -1 when it is low.
    void set_phase_wiring();
    void set_step_dir_wiring(const std::array<std::uint8_t, 4>& step_mask,
                             const std::array<std::uint8_t, 4>& dir_mask);  // [1..3]
    bool step_dir_wiring() const;

    // Motor units per mm of the axis's coordinate (signed: a negative value means the motor's
    // positive direction lowers the coordinate). Default 1.
    void set_units_per_mm(int axis, double units_per_mm);
    double units_per_mm(int axis) const;
    double coordinate_mm(int axis) const;

    // Switches, in mm of each axis's coordinate with the start position as 0. The negative switch
    // of an axis (inputs X = ACK, Y = BUSY, Z = PAPER_END) is pressed while the coordinate is at or
    // below its place; the common upper switch (SELECT, "max") while any axis is at or above its
    // upper place. Not placed: never pressed.
    void set_negative_switch(int axis, double mm);
    void set_upper_switch(int axis, double mm);
    void clear_switches();

    // Status register as the port shows it: an open switch leaves its pin high (free), a pressed
    // one pulls it low; bit 7 reads pin 11 inverted. All free reads 0x70.
    std::uint8_t status() const;

    // The motor of an axis as a model of what it can follow (`SimulatedMotor`); empty, the default:
    // it follows every step. A step it does not follow is lost: it leaves the position, the steps
    // and the direction as they were, and counts in lost_steps. New limits keep what the motor is
    // doing; none forgets it.
    void set_motor(int axis, std::optional<MotorLimits> limits);
    std::optional<MotorLimits> motor(int axis) const;
    bool motor_modelled() const;
    // Read from any thread: the window's work table shows them while the motion thread steps.
    std::int64_t lost_steps(int axis) const;

    const SimAxis& axis(int axis) const;
    // Starts every axis's record afresh (position 0, no steps, reversals, faults or lost steps);
    // the drivers keep their patterns and the motors what they are doing. The port detection at
    // start-up latches its test bytes into the drivers, which counts as faults: a console that
    // reports faults resets after start-up.
    void reset_axes();
    bool spindle_on() const;
    std::int64_t spindle_switchings() const;
    std::uint8_t data_latch() const;
    std::uint8_t control_latch() const;
    // Phase wiring: the nibble the driver holds. The drivers start holding pattern 1, half-step
    // index 1, where the program believes the motors stand, so its first step is one half-step.
    std::uint8_t driver_pattern(int axis) const;

    // Every register access, in order, with the time of the clock given here (default: steady
    // clock in ns), kept only while recording is on. It is off from the start: a long job makes
    // millions of accesses, and the console streams them to its port log instead of keeping
    // them. Tests that read the record switch it on.
    void set_clock(std::function<std::int64_t()> now_ns);
    void set_recording(bool on);
    const std::vector<RecordedAccess>& accesses() const;
    void clear_accesses();

    // Makes every following read or write fail, to test the callers' failure paths.
    void set_fail_reads(bool fail);
    void set_fail_writes(bool fail);

    // The port side, as the simulated channel calls it. Only the selector of $378 answers: at
    // $3BC and $278 every read gives 0xFF (a floating bus) and writes go nowhere.
    bool read(std::uint8_t address, std::uint8_t& value);
    bool write(std::uint8_t address, std::uint8_t value);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mirtak
