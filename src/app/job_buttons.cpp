#include "app/job_buttons.h"

#include <functional>

#include "app/job_status.h"
#include "core/edit_number.h"
#include "core/moves.h"
#include "core/step_generator.h"
#include "jobs/drill_job.h"
#include "jobs/gerber_job.h"
#include "jobs/plot_3d_job.h"
#include "jobs/plot_job.h"

namespace mirtak {

namespace {

// Runs the job part of a handler with job_running set. An error ends the handler there: the
// closing steps are not reached (no raise, no return), but the spindle is switched off, the job
// no longer counts as running, so the buttons work again, and the interpreter leaves its run mode.
void run_job(App& app, const std::function<void()>& job) {
    app.machine.state.job_running = true;
    app.job_started = show_job_started(app.machine);
    leave_run_mode(app.gerber);
    try {
        job();
    } catch (...) {
        spindle_off(app.machine);
        leave_run_mode(app.gerber);
        app.machine.state.job_running = false;
        throw;
    }
}

void finish_job(App& app) {
    Machine& m = app.machine;
    MachineState& s = m.state;
    const bool completed = !s.stop_flag;
    if (m.form.CB_vozvrat.checked()) {
        down_up(m, s.travel_height, s.z_rapid_speed);
        move_to_xy(m, 0, 0, s.rapid_speed);
    }
    leave_run_mode(app.gerber);
    s.stop_flag = false;
    if (m.form.off_drv.checked()) {
        motors_off(m);
    }
    s.job_running = false;
    if (completed) {
        show_job_finished(m, app.job_started);
    }
}

bool gerber_tab_active(const MainForm& f) {
    return f.PageControl2.active_page() == PAGE_GERBER;
}

std::function<void()> hole_marker(App& app) {
    return [&app] { app.table.mark_hole(); };
}

}  // namespace

void B_risovClick(App& app) {
    Machine& m = app.machine;
    if (m.state.job_running) {
        return;
    }
    run_job(app, [&app, &m] {
        app.table.refresh_for_job();
        if (gerber_tab_active(m.form)) {
            enter_gerber_run(app.gerber);
            risunok_gbr(m, app.gerber, hole_marker(app));
        } else if (m.form.CB_3d_dxf.checked()) {
            risunok_3d(m);
        } else {
            risunok(m);
        }
    });
    finish_job(app);
}

void B_drillClick(App& app) {
    Machine& m = app.machine;
    if (m.state.job_running) {
        return;
    }
    run_job(app, [&app, &m] {
        MachineState& s = m.state;
        s.drill_depth = edit_number(m.form.e_glubs);
        s.travel_height = edit_number(m.form.e_pero);
        s.z_rapid_speed = edit_number(m.form.e_sped_up);
        app.table.refresh_for_job();
        down_up(m, s.travel_height, s.z_rapid_speed);
        app.table.TrackBar1Change();
        if (gerber_tab_active(m.form)) {
            enter_drill_run(app.gerber);
            risunok_gbr(m, app.gerber, hole_marker(app));
        } else {
            go_drill(m);
        }
    });
    finish_job(app);
}

}  // namespace mirtak
