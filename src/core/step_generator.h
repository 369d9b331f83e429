#pragma once

#include <cstdint>
#include <string_view>

#include "core/machine.h"

namespace mirtak {

// A run of `steps` motor steps on one axis (1..3; the sign is the direction) at `speed` mm/s:
// backlash take-up on reversal, pacing, limit tests, the step bytes, the position, Gauge1.
void lpt_out(Machine& m, int axis, std::int32_t steps, double speed);

// The pacing wait before a step: waits until one step period of the axis at `speed` has passed
// since the previous call began, pumping the event loop; the stamp is this call's entry time.
void tormoz(Machine& m, int axis, double speed);

// Why a run on `axis` at `speed` cannot be paced, as the message the operator is shown: a speed
// that is not above 0, or a steps_per_mm of 0 (either makes the step period undefined). Empty when
// the run can be paced. lpt_out refuses such a run; other callers of tormoz ask here first.
std::string_view pacing_fault(const Machine& m, int axis, double speed);

// Releases all motor coils and drops the spindle output: 0x00, 0x70, 0x00 after one X pacing
// wait at 0.6 mm/s (in Step/Dir mode the STEP lines are left out of the middle byte).
void motors_off(Machine& m);

// The middle byte of the motors-off sequence for the wiring the settings now say.
std::uint8_t release_byte(const Machine& m);

// stop_flag, as every stepping loop tests it before each step; a signal that asked the program
// to end sets it first, so that no step follows the request.
bool stop_requested(Machine& m);

// The selector of the port chosen in ComboBox1 and one data write to it, as every step byte goes.
// False when the write failed.
bool write_data(Machine& m, int value);

// The limit switches of the chosen port (one status read each); a failed read counts as tripped.
bool limit_x_free(Machine& m);
bool limit_y_free(Machine& m);
bool limit_z_free(Machine& m);
bool limit_max_free(Machine& m);

// The limit test of a step on `axis` that moves its coordinate the way `direction` (+1 or -1)
// says: the axis's own switch toward the negative end, the common "max" input toward the positive
// end. A failed status read counts as tripped and is reported to the operator.
bool switch_free(Machine& m, int axis, int direction);

// The spindle output off at once (spindle_bits 0, CheckBox10 unchecked, bit 7 low in a byte that
// moves no motor), for a job that ended in an error: the axes stay where they are.
void spindle_off(Machine& m);

// Check-box handlers: spindle by hand, automatic spindle, full-step mode.
void CheckBox10Click(Machine& m);
void CheckBox11Click(Machine& m);
void CheckBox12Click(Machine& m);

}  // namespace mirtak
