#pragma once

#include "app/sim_motors.h"
#include "app/sim_switches.h"
#include "core/machine.h"

namespace mirtak {

// Wires the simulated machine as the settings say the real one is: phase drivers or Step/Dir on
// the configured lines, motor units per mm from steps_per_mm (a full step is two half-steps), the
// switches in place, and the motors as modelled (new limits only, so a motor keeps what it is
// doing). Nothing when the port is a real one.
void match_simulated_machine(Machine& m, const SimSwitches& switches, const SimMotors& motors = {});

}  // namespace mirtak
