#pragma once

#include "core/machine.h"

namespace mirtak {

// The G-code line of the manual tab (E_gcode_line): Enter runs the one block typed there on the
// machine, from where the tool stands, checked first as a program's line is, so that a block the
// system refuses moves nothing and its error names the word. Each block starts a program of its
// own: millimetres, absolute distances, no motion mode and no feed until the block says so. The
// moves are a G-code job's (jobs/gcode_machine_sink.h), at the job edits' speeds.
//
// A block that STOP, Esc, a limit switch, a failed port access or a signal ends, or one that fails,
// leaves the motors released and the spindle off; a limit switch is named to the operator. A block
// that ends as written releases the motors as a jog does (off_dv_ru), unless it left the spindle
// turning: the release would stop the spindle that the block switched on.
void E_gcode_lineKeyPress(Machine& m, char key);

}  // namespace mirtak
