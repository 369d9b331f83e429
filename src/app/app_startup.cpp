/*
 * Lets the core's start-up, which is handed only the machine, reach the app's work table through
 * callbacks.
 */
#include "app/app_startup.h"

#include "app/job_edits_file.h"
#include "core/startup.h"

namespace mirtak {

void FormCreate(App& app) {
    StartupHooks hooks;
    hooks.create = [&app] { app.table.create_bitmap(); };
    hooks.clear_and_draw_grid = [&app] { app.table.clear_and_draw_grid(); };
    hooks.load_job_edits = [&app] { SpeedButton1Click(app.machine); };
    // The Machine argument picks the core's overload, so this is no recursion.
    FormCreate(app.machine, hooks);
    app.machine.host.attach_timer(app.machine.form.Timer1);
    app.machine.host.attach_timer(app.machine.form.Timer4);
}

}  // namespace mirtak
