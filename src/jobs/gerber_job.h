#pragma once

#include <functional>

#include "core/machine.h"
#include "job_readers/gerber_interpreter.h"

namespace mirtak {

// The interpreter's run modes, entered by the job buttons just before risunok_gbr and left when
// the job has ended (and before any job starts), so that no command reaches the machine outside
// a job. The Gerber run also forgets a G54 still waiting for its D code.
void enter_gerber_run(GerberInterpreter& gbr);
void enter_drill_run(GerberInterpreter& gbr);
void leave_run_mode(GerberInterpreter& gbr);

// Runs the file named in Edit15 through the interpreter in its current run mode, the commands
// acting on the machine: strokes at Z 0, moves at the travel height, flashes as marker rings,
// drill holes with a mark on the work table (`mark_hole`, called with the drill at the bottom of
// the hole). Ends at the end of the file or when stop_flag is set.
void risunok_gbr(Machine& m, GerberInterpreter& gbr, const std::function<void()>& mark_hole);

}  // namespace mirtak
