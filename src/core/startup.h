#pragma once

#include <functional>

#include "core/machine.h"

namespace mirtak {

// What start-up needs from the layers above: from the work table picture, create the 2000 x 2000
// bitmap (step 6), fill it white and draw the grid (step 8); and the job edits loaded from rez.ini
// as the job tab's load button does.
struct StartupHooks {
    std::function<void()> create;
    std::function<void()> clear_and_draw_grid;
    std::function<void()> load_job_edits;
};

// The main window's creation handler, in its order: the port, the start-up error message, the port
// list, load_cfg, the position, the work table bitmap, travel_height from e_pero, trace_prev_z,
// rez.ini into the job edits, the status bar font.
void FormCreate(Machine& m, const StartupHooks& hooks);

// The main window's close handler: motors_off, each byte tried a few times, and the operator told
// when the release did not get out.
void FormClose(Machine& m);

// How many times the release at close tries each byte the port refuses: it is the last chance to
// leave the machine safe.
inline constexpr int kCloseReleaseAttempts = 5;

// The main window's destruction handler: destroys the port object.
void FormDestroy(Machine& m);

}  // namespace mirtak
