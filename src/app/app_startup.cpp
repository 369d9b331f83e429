/*
 * Passes the work table's drawing to the core's start-up as callbacks, then attaches two timers to
 * the host.
 */
#include "app/app_startup.h"

#include "core/startup.h"

namespace mirtak {

void FormCreate(App& app) {
    TableBitmapHooks hooks;
    hooks.create = [&app] { app.table.create_bitmap(); };
    hooks.clear_and_draw_grid = [&app] { app.table.clear_and_draw_grid(); };
    // Two arguments select the core's overload, so this is not recursion.
    FormCreate(app.machine, hooks);
    app.machine.host.attach_timer(app.machine.form.Timer1);
    app.machine.host.attach_timer(app.machine.form.Timer4);
}

}  // namespace mirtak
