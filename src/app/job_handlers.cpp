/*
 * Ties the form's controls to the job handlers, each wrapped so that it runs through guarded with
 * the one shared App. Handlers of another shape get a small adapter first, since on_app takes only
 * plain functions of App&.
 */
#include "app/job_handlers.h"

#include <functional>

#include "app/app.h"
#include "app/job_buttons.h"
#include "app/job_file_choice.h"
#include "app/job_previews.h"
#include "app/optimiser_handler.h"
#include "core/handler_guard.h"

namespace mirtak {

namespace {

// A job control's handler, as the window calls it: behind the guard.
std::function<void()> on_app(App& app, void (*handler)(App&)) {
    // The App is held by reference, so it must outlive the controls that keep these closures.
    return [&app, handler] { guarded(app.machine, [&app, handler] { handler(app); }); };
}

void optimise(App& app) {
    B_optimClick(app.machine, [&app] { dxf_preview(app); });
}
void kind_of_program(App& app) {
    ProgramsChange(app.machine.form);
}

}  // namespace

void wire_job_handlers(App& app) {
    MainForm& f = app.machine.form;
    // The checkbox is read at each call, so toggling it needs no new wiring.
    app.gerber.drill_thousandths = [&f] { return f.CheckBox17.checked(); };

    f.Programs.on_change = on_app(app, kind_of_program);
    f.change_name.on_click = on_app(app, change_nameClick);
    f.BitBtn2.on_click = on_app(app, change_nameClick);
    f.B_risov.on_click = on_app(app, B_risovClick);
    f.B_drill.on_click = on_app(app, B_drillClick);
    f.B_optim.on_click = on_app(app, optimise);
    f.Call_V_render.on_click = on_app(app, Call_V_renderClick);
    f.Button10.on_click = on_app(app, Button10Click);
    f.CheckBox14.on_click = on_app(app, Button10Click);
    f.CB_holost.on_click = on_app(app, dxf_preview);
    f.CB_holost.on_key_down = on_app(app, dxf_preview);
}

}  // namespace mirtak
