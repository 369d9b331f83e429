#pragma once

#include "app/app.h"

namespace mirtak {

// The main window's creation as the program runs it: the core's start-up with the work table
// bitmap and the job edits' file hooked in, then Timer1 and Timer4 handed to the host so that they
// fire from then on.
// The controls are wired (wire_controls) before this runs, so that the check boxes load_cfg sets
// run their click handlers.
void FormCreate(App& app);

}  // namespace mirtak
