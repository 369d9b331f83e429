#pragma once

#include <string>

#include "core/machine.h"

namespace mirtak {

// Straight moves to absolute coordinates in whole interpolated steps.
void move_to_xy(Machine& m, double x, double y, double speed);
void move_to_xyz(Machine& m, double x, double y, double z, double speed);

// Whether a tool at height `z` is below the travel height, both taken to a tenth of a mm: the
// automatic spindle rule's test, and so what the estimate and the console call working.
bool below_travel_height(const MachineState& s, double z);

// Z alone to an absolute height, with the automatic spindle rule.
void down_up(Machine& m, double z, double speed);

// The continue question in F_stop; waits, pumping, until "ДА" or "НЕТ" or a STOP. Every answer
// but "yes" sets stop_flag; true for "yes". Asked while stop_flag is set already, it asks nothing
// and answers "no".
bool go_stop(Machine& m, const std::string& question);

// "ДА" (yes) or "НЕТ" on the continue window: the answer go_stop waits for, the window hidden.
void answer_continue(ContinueForm& dialog, bool yes);

}  // namespace mirtak
