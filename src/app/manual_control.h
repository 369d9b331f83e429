#pragma once

#include <cstdint>

#include "core/machine.h"

namespace mirtak {

// The distance of a button jog for each position of TrackBar2 (1..12); position 1 is one motor
// step.
double jog_distance(int position);

// Step count of one button jog on the axis (1..3): steps_per_mm x the distance of TrackBar2,
// halves to even; at position 1 one motor step with the sign of steps_per_mm.
std::int32_t mmtostep(Machine& m, int axis);

// The slider labels of the manual tab: the manual speed and the jog distance.
void TrackBar1Change(Machine& m);
void TrackBar2Change(Machine& m);

// The six jog buttons: one run of mmtostep steps in the coordinate direction of the button.
void B_rightClick(Machine& m);
void B_leftClick(Machine& m);
void B_upClick(Machine& m);
void B_downClick(Machine& m);
void B_z_upClick(Machine& m);
void B_z_downClick(Machine& m);

// The STOP of the manual tab, and the STOP outside the tabs (pausing question away from the
// manual tab).
void B_stopClick(Machine& m);
void b_stop2Click(Machine& m);

// Zero X, Y, Z.
void Button5Click(Machine& m);
void Button6Click(Machine& m);
void Button7Click(Machine& m);

// Take Edit12..Edit14 as the current coordinates; go to the point in Edit9..Edit11.
void Button8Click(Machine& m);
void BitBtn1Click(Machine& m);

// "ДОМОЙ": runs toward lower coordinates until the X switch, then the Y switch, trips.
void Button2Click(Machine& m);

}  // namespace mirtak
