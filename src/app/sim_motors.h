#pragma once

#include <array>
#include <optional>
#include <string>

#include "port/simulated_motor.h"

namespace mirtak {

class SimulatedMachine;

// The motor models of the simulated machine's X, Y and Z ([0..2]); empty, the default: the motor
// follows every step it is sent.
using SimMotors = std::array<std::optional<MotorLimits>, 3>;

bool any_motor_modelled(const SimMotors& motors);

// One value of the --sim-motor option taken into `motors`: START,ACCEL,MAX (mm/s, mm/s², mm/s) for
// every axis, or AXIS=START,ACCEL,MAX for one of X, Y, Z; a later value of an axis replaces an
// earlier one. The error text names what is wrong; empty when taken.
std::string add_sim_motor(const std::string& text, SimMotors& motors);

// The steps the simulated motors lost, as the console's summary and the work table say them:
// "X=3 Y=0 Z=0".
std::string lost_steps_text(const SimulatedMachine& sim);

}  // namespace mirtak
