#pragma once

#include "app/app.h"

namespace mirtak {

// Connects every control of the windows to its handler, each behind the handler guard, the job
// controls included (wire_job_handlers).
void wire_controls(App& app);

// A key press: the key-down of the focused "холстые перем." box, if it has the focus, then the
// main window's key preview; each behind the handler guard.
void key_press(App& app, char key);

}  // namespace mirtak
