/*
 * Binds the windows' controls to free functions and WorkTable methods, and feeds typed keys and
 * window closing into the same handlers. Small adapters turn handlers of different signatures into
 * argument-free callbacks that run inside guarded, and then() chains a follow-up onto one. The
 * callbacks hold references to the App, so it must outlive the controls that store them.
 */
#include "app/wiring.h"

#include <functional>
#include <utility>

#include "app/gcode_line.h"
#include "app/job_edits_file.h"
#include "app/job_file_choice.h"
#include "app/job_preflight.h"
#include "app/job_previews.h"
#include "app/job_progress.h"
#include "app/keyboard_jog.h"
#include "app/manual_control.h"
#include "app/optimiser_handler.h"
#include "app/port_panel.h"
#include "app/spindle_control.h"
#include "app/step_mode.h"
#include "core/config.h"
#include "core/form_pages.h"
#include "core/handler_guard.h"
#include "core/moves.h"

namespace mirtak {

namespace {

// A handler on the machine, as the window calls it: behind the guard.
std::function<void()> on_machine(App& app, void (*handler)(Machine&)) {
    // The handler pointer is copied into both lambdas, as the parameter is gone by the time the
    // control fires; app is held by reference.
    return [&app, handler] { guarded(app.machine, [&app, handler] { handler(app.machine); }); };
}

std::function<void()> on_table(App& app, void (WorkTable::*handler)()) {
    return [&app, handler] { guarded(app.machine, [&app, handler] { (app.table.*handler)(); }); };
}

// "ДА" or "НЕТ" on the continue window, behind the guard.
std::function<void()> on_answer(App& app, bool yes) {
    return [&app, yes] {
        guarded(app.machine, [&app, yes] { answer_continue(app.forms.F_stop, yes); });
    };
}

// A job control's handler, as the window calls it: behind the guard.
std::function<void()> on_app(App& app, void (*handler)(App&)) {
    return [&app, handler] { guarded(app.machine, [&app, handler] { handler(app); }); };
}

// B_optimClick receives the machine alone, so the redraw that needs the whole App is passed to it
// as a callback.
void optimise(App& app) {
    B_optimClick(app.machine, [&app] { dxf_preview(app); });
}
// Fixes the kind of job, so that start_job fits the one-argument handler on_app takes; drill_job
// does the same.
void draw_job(App& app) {
    start_job(app, EstimatedJob::draw);
}
void drill_job(App& app) {
    start_job(app, EstimatedJob::drill);
}
void kind_of_program(App& app) {
    ProgramsChange(app.machine.form);
}

// A handler, then the hook that follows a change of the machine's wiring or gearing.
std::function<void()> then(std::function<void()> handler, std::function<void()> hook) {
    // Without a hook the handler is returned unwrapped, and it may itself be empty, as for
    // CheckBox20 when no settings_changed was given.
    if (!hook) {
        return handler;
    }
    return [handler = std::move(handler), hook = std::move(hook)] {
        if (handler) {
            handler();
        }
        // The hook runs after the handler has returned and outside the handler's guard, so it
        // needs a guard of its own if it is to have one.
        hook();
    };
}

}  // namespace

// Assigning replaces the callback a control had before, so a second call rewires the controls
// instead of adding a second handler to them.
void wire_controls(App& app, std::function<void()> settings_changed) {
    MainForm& f = app.machine.form;

    f.TrackBar1.on_change = on_machine(app, TrackBar1Change);
    f.TrackBar2.on_change = on_machine(app, TrackBar2Change);
    f.B_left.on_click = on_machine(app, B_leftClick);
    f.B_right.on_click = on_machine(app, B_rightClick);
    f.B_up.on_click = on_machine(app, B_upClick);
    f.B_down.on_click = on_machine(app, B_downClick);
    f.B_z_up.on_click = on_machine(app, B_z_upClick);
    f.B_z_down.on_click = on_machine(app, B_z_downClick);
    f.B_stop.on_click = on_machine(app, B_stopClick);
    f.b_stop2.on_click = on_machine(app, b_stop2Click);
    f.BitBtn1.on_click = on_machine(app, BitBtn1Click);
    f.Button8.on_click = on_machine(app, Button8Click);
    f.Button5.on_click = on_machine(app, Button5Click);
    f.Button6.on_click = on_machine(app, Button6Click);
    f.Button7.on_click = on_machine(app, Button7Click);
    f.Button2.on_click = on_machine(app, Button2Click);
    f.E_gcode_line.on_key_press = [&app](char key) {
        guarded(app.machine, [&app, key] { E_gcode_lineKeyPress(app.machine, key); });
    };

    f.SpeedButton1.on_click = on_machine(app, SpeedButton1Click);
    f.SpeedButton2.on_click = on_machine(app, SpeedButton2Click);
    f.CheckBox10.on_click = on_machine(app, CheckBox10Click);
    f.CheckBox11.on_click = on_machine(app, CheckBox11Click);
    // The phases are reset before settings_changed runs, so the hook finds the indexes already at
    // 1.
    f.CheckBox12.on_click = then(on_machine(app, CheckBox12Click), settings_changed);
    // This box has no handler of its own: the empty one is skipped and the hook alone runs.
    f.CheckBox20.on_click = then({}, settings_changed);
    f.Button9.on_click = then(on_machine(app, save_cfg), settings_changed);

    f.Button4.on_click = on_machine(app, Button4Click);
    f.SpinEdit1.on_change = on_machine(app, SpinEdit1Change);
    f.Timer1.on_timer = on_machine(app, Timer1Timer);

    // One tick runs three steps in order: the table refresh, the preview estimate, then the job
    // progress. Each has its own guard, so the refresh is not in the same guarded call as the two
    // that follow.
    f.Timer4.on_timer =
        then(then(on_table(app, &WorkTable::Timer4Timer), on_app(app, show_preview_estimate)),
             on_app(app, show_job_progress));
    f.CheckBox9.on_click = on_table(app, &WorkTable::CheckBox9Click);
    app.forms.Rab_stol.TrackBar1.on_change = on_table(app, &WorkTable::TrackBar1Change);
    app.forms.Rab_stol.Button2.on_click = on_table(app, &WorkTable::Button2Click);

    app.forms.F_stop.Button1.on_click = on_answer(app, true);
    app.forms.F_stop.Button2.on_click = on_answer(app, false);

    // The box is read when the drill reader asks, so a later change of it counts without wiring
    // again.
    app.gerber.drill_thousandths = [&f] { return f.CheckBox17.checked(); };
    f.Programs.on_change = on_app(app, kind_of_program);
    f.change_name.on_click = on_app(app, change_nameClick);
    f.BitBtn2.on_click = on_app(app, change_nameClick);
    f.B_gcode_file.on_click = on_app(app, change_nameClick);
    f.B_gcode_view.on_click = on_app(app, B_gcode_viewClick);
    f.B_risov.on_click = on_app(app, draw_job);
    f.B_drill.on_click = on_app(app, drill_job);
    f.B_optim.on_click = on_app(app, optimise);
    f.Call_V_render.on_click = on_app(app, Call_V_renderClick);
    f.Button10.on_click = on_app(app, Button10Click);
    f.CheckBox14.on_click = on_app(app, Button10Click);
    f.CB_holost.on_click = on_app(app, dxf_preview);
    // The box redraws on key-down as well as on click; key_down below is what runs this callback.
    f.CB_holost.on_key_down = on_app(app, dxf_preview);
}

void key_typed(App& app, char key) {
    guarded(app.machine, [&app, key] { FormKeyPress(app.machine, key); });
    // Focus is looked up after FormKeyPress has run, so a handler that moves it decides which edit
    // gets the key. The cast gives nullptr for a missing control or one that is not an edit.
    auto* edit = dynamic_cast<Edit*>(app.machine.form.find(app.machine.form.focused));
    // An edit can keep the focus while its page is hidden; it must not take keys then.
    if (edit != nullptr && edit->on_key_press && on_active_page(*edit)) {
        edit->on_key_press(key);
    }
}

void key_down(Control* control) {
    // The cast yields nullptr both for no control and for one of another type, so either is
    // ignored.
    auto* box = dynamic_cast<CheckBox*>(control);
    if (box != nullptr && box->on_key_down) {
        box->on_key_down();
    }
}

void stop_key(App& app) {
    // Builds the same guarded call that B_stop gets and runs it at once, without going through the
    // button.
    on_machine(app, B_stopClick)();
}

void key_press(App& app, char key) {
    // Key-down comes first because typing may change the focus, and it belongs to the control
    // focused when the key was pressed.
    key_down(app.machine.form.find(app.machine.form.focused));
    key_typed(app, key);
}

void work_table_closed(App& app) {
    on_table(app, &WorkTable::FormClose)();
}

}  // namespace mirtak
