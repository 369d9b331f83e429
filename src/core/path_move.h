#pragma once

#include "core/machine.h"

namespace mirtak {

// A straight move in X, Y and Z together to absolute coordinates, at `speed` mm/s along the line
// itself: the steps of all the axes, interleaved as move_to_xyz interleaves them, come one after
// another at one even rhythm (Pacing::even), so that the tool keeps the speed from the first step
// to the last, and from this move into the next one of the same rhythm. No spindle rule; the
// motors are released after it as after every move when CheckBox16 says so.
void move_along(Machine& m, double x, double y, double z, double speed);

}  // namespace mirtak
