#pragma once

#include "core/machine.h"

namespace mirtak {

// The G-code program named in name_gcode, run on the machine (jobs/gcode_machine_sink.h) from
// where the tool stands, with the job edits' speeds and travel height. The whole program is
// checked first, so that a program the system refuses moves nothing: the refusal names the file,
// the line and the word. Ends where the program ends, or when stop_flag is set; the spindle is
// left to the closing steps of the job.
void run_gcode(Machine& m);

// How far the chords of an arc may lie from it (E_gcode_chord), in mm: from 0.001, finer than any
// machine steps, to 1. Another text throws ConversionError naming the edit.
double gcode_chord_error(const MainForm& f);

}  // namespace mirtak
