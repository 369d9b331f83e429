#pragma once

#include <cstdint>
#include <string_view>

#include "core/machine.h"
#include "core/motion_executor.h"

namespace mirtak {

// A run of `steps` motor steps on one axis (1..3; the sign is the direction) at `speed` mm/s:
// backlash take-up on reversal, pacing, limit tests, the step bytes, the position, Gauge1. A limit
// switch that refuses a step ends the run; during a job it ends the job too, as STOP does, and
// stop_cause names the switch and the job file's line. The steps are paced as `pacing` says.
void lpt_out(Machine& m, int axis, std::int32_t steps, double speed,
             Pacing pacing = Pacing::paired);

// The pacing wait before a step: waits until one step period of the axis at `speed` has passed
// since the previous call began, pumping the event loop; the stamp is this call's entry time.
void tormoz(Machine& m, int axis, double speed);

// The pacing wait before a step of a run paced as `pacing` says: tormoz for paired steps; for
// even ones the wait ends one period after the previous step was due, and this step's due time
// is the stamp (its entry time when it came late).
void pace_step(Machine& m, int axis, double speed, Pacing pacing);

// The stamp a pacing wait that began at `entry` and was due at `due` leaves for the next one.
inline std::int64_t next_pacing_stamp(Pacing pacing, std::int64_t entry, std::int64_t due) {
    return pacing == Pacing::even && due > entry ? due : entry;
}

// The step period of `axis` at `speed` in counter ticks: freq × 1.8 / (|steps_per_mm| × speed)
// for paired steps, freq / (|steps_per_mm| × speed) for even ones, in extended precision, rounded
// to the nearest tick with halves to even. Only for a run in which pacing_fault finds no fault.
std::int64_t step_period_ticks(Machine& m, int axis, double speed, Pacing pacing = Pacing::paired);

// When a pacing wait ends whose previous call began at `stamp`: `stamp` + `period`, held at the
// counter's end instead of wrapping round.
std::int64_t pacing_deadline(std::int64_t stamp, std::int64_t period);

// Why a run on `axis` at `speed` cannot be paced, as the message the operator is shown: a speed
// that is not above 0, or a steps_per_mm of 0 (either makes the step period undefined). Empty when
// the run can be paced. lpt_out refuses such a run; other callers of tormoz ask here first.
std::string_view pacing_fault(const Machine& m, int axis, double speed);

// Releases all motor coils and drops the spindle output: 0x00, 0x70, 0x00 after one X pacing
// wait at 0.6 mm/s (in Step/Dir mode the STEP lines are left out of the middle byte). A byte the
// port refuses is written up to `attempts` times; true when every byte got out.
bool motors_off(Machine& m, int attempts = 1);

// The bytes of motors_off without its pacing wait, which pumps the event loop, written on the
// calling thread: for an end under which nothing may be pumped any more, once no motion runs.
bool write_release_bytes(Machine& m, int attempts);

// The middle byte of the motors-off sequence for the wiring the settings now say.
std::uint8_t release_byte(const Machine& m);

// stop_flag, as every stepping loop tests it before each step; a signal that asked the program
// to end sets it first, so that no step follows the request.
bool stop_requested(Machine& m);

// A switch refused a step of `axis` that moved its coordinate the way `direction` (+1 or -1)
// says: during a job or a typed G-code line the motion stops as after STOP, and stop_cause names
// the switch and the job file's line.
void limit_switch_met(Machine& m, int axis, int direction);

// The selector of the port chosen in ComboBox1 and one data write to it, as every step byte goes.
// False when the write failed.
bool write_data(Machine& m, int value);

// How the motors hang on the data lines, as CheckBox20 says.
enum class Wiring {
    // A half-step pattern on lines 0..3, latched into an axis's driver by its line 4, 5 or 6.
    phase_drivers,
    // A STEP and a DIR line for each axis (step_mask, dir_mask).
    step_dir,
};
Wiring wiring(const Machine& m);

// The phase index one step on from `index` (1..8) in motor direction `direction` (+1 or -1):
// the next of the eight half-step patterns, in full-step mode the next but one, wrapping round
// (full step: to the odd ones). Every step asks, so it is inline.
inline int advanced_phase(int index, int direction, bool full_step) {
    index += full_step ? 2 * direction : direction;
    if (index > 8) {
        return 1;
    }
    if (index < 1) {
        return full_step ? 7 : 8;
    }
    return index;
}

// The bytes of one step on `axis` in motor direction `direction` for `wiring`, each with the
// spindle bits: phase drivers get the pattern of phase index `phase`, that pattern with the axis's
// latch line, and the pattern again; Step/Dir drivers get DIR, DIR with STEP, DIR, and all lines
// low (`phase` is not used). Once the bytes are out, last_output holds the pattern part sent (the
// phase pattern, or the axis's STEP mask) and, for phase drivers, the axis's phase index is
// `phase`; the position is the caller's to move. A failed write is reported and changes neither.
// False when a write failed.
bool write_step(Machine& m, Wiring wiring, int axis, int direction, int phase);

// The limit switches of the chosen port (one status read each); a failed read counts as tripped.
bool limit_x_free(Machine& m);
bool limit_y_free(Machine& m);
bool limit_z_free(Machine& m);
bool limit_max_free(Machine& m);

// The limit test of a step on `axis` that moves its coordinate the way `direction` (+1 or -1)
// says: the axis's own switch toward the negative end, the common "max" input toward the positive
// end. A failed status read counts as tripped and is reported to the operator.
bool switch_free(Machine& m, int axis, int direction);

// The switch that switch_free tests for `axis` and `direction`, as the status bar names it: "kX",
// "kY", "kZ" toward the negative ends, "max" toward the positive ones.
std::string_view switch_name(int axis, int direction);

// The spindle output off at once (spindle_bits 0, CheckBox10 unchecked, bit 7 low in a byte that
// moves no motor), for a job that ended in an error: the axes stay where they are.
void spindle_off(Machine& m);

}  // namespace mirtak
