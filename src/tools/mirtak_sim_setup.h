#pragma once

#include "core/machine.h"
#include "tools/mirtak_sim_options.h"

namespace mirtak {

// The default switches of the console: the negative ones 20 mm below the start, the common upper
// one at the table travel of each axis.
SimSwitches default_switches();

// Wires the simulated machine as the settings say the real one is: phase drivers or Step/Dir on
// the configured lines, motor units per mm from steps_per_mm (a full step is two half-steps), and
// the switches in place.
void match_simulated_machine(Machine& m, const SimSwitches& switches);

}  // namespace mirtak
