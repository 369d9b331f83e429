#pragma once

#include <functional>

#include "app/app.h"

namespace mirtak {

// Connects every control of the windows to its handler, each behind the handler guard, the job
// controls included (wire_job_handlers). `settings_changed` runs after each control that changes
// how the machine is wired or geared: the Step/Dir box, the full-step box, "Применить/сохранить".
void wire_controls(App& app, std::function<void()> settings_changed = {});

// A key typed as the main window's key preview sees it (FormKeyPress), behind the handler guard.
void key_typed(App& app, char key);

// A key press from the console: the key goes down on the focused control first (the key-down
// handler of "холстые перем." redraws the DXF preview), then it is typed.
void key_press(App& app, char key);

}  // namespace mirtak
