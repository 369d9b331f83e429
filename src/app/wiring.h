#pragma once

#include <functional>

#include "app/app.h"

namespace mirtak {

// Connects every control of the windows to its handler, each behind the handler guard: this is
// the one place that says what each control does. `settings_changed` runs after each control that
// changes how the machine is wired or geared: the Step/Dir box, the full-step box,
// "Применить/сохранить".
void wire_controls(App& app, std::function<void()> settings_changed = {});

// A key goes down on a control of the main window (nullptr: on none): a check box runs its key-down
// handler (the one of "холстые перем." redraws the DXF preview).
void key_down(Control* control);

// A key typed as the main window's key preview sees it (FormKeyPress), then as the focused edit
// takes it (Enter in the G-code line), each behind the handler guard.
void key_typed(App& app, char key);

// Esc: the stop of a running move or job, as the manual tab's STOP (B_stop) makes it, whatever
// tab is shown and whichever control has the focus.
void stop_key(App& app);

// A key press from the console: the key goes down on the focused control first, then it is typed.
void key_press(App& app, char key);

// The operator closes the work table window Rab_stol (its FormClose), behind the handler guard.
void work_table_closed(App& app);

}  // namespace mirtak
