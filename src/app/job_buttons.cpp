#include "app/job_buttons.h"

#include <functional>
#include <string>

#include "app/job_kinds.h"
#include "app/job_status.h"
#include "core/edit_number.h"
#include "core/message.h"
#include "core/moves.h"
#include "core/settings_gate.h"
#include "core/step_generator.h"
#include "core/termination_signals.h"
#include "jobs/gerber_job.h"
#include "jobs/job_file.h"

namespace mirtak {

namespace {

// Runs the job part of a handler with job_running set. An error ends the handler there: the
// closing steps are not reached (no raise, no return), but the spindle is switched off, the job
// no longer counts as running, so the buttons work again, and the interpreter leaves its run mode.
void run_job(App& app, const std::function<void()>& job) {
    MachineState& s = app.machine.state;
    s.job_running = true;
    s.job_line = 0;
    s.stop_cause = {};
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

using StopKind = MachineState::StopCause::Kind;

// A job that STOP or a limit switch ended leaves its pen or drill down where it stood: it is
// raised to the travel height, as the job's own pen-up does, before the closing steps (which a
// stop leaves without motion). Not when the program is ending, nor for a job that started stopped
// and so never moved, nor once the port has failed an access: a port that refuses reads or writes
// makes no step that could be trusted. Not after a suspension (Ctrl-Z) either: the machine was
// released before the program stopped, and nothing moves nor switches the spindle on again until
// the operator acts. And not where Z cannot rise: after a job that the common "max" switch
// stopped, since that switch, tripped, refuses every step up.
void raise_after_stop(Machine& m, bool stopped_at_start) {
    MachineState& s = m.state;
    if (!s.stop_flag || stopped_at_start || s.closing || s.port_failed || termination_requested() ||
        s.stop_cause.kind == StopKind::suspension || s.pos_z >= s.travel_height) {
        return;
    }
    // Told by what stopped the job rather than read from the port: an estimate's copy of the
    // machine has no port to read.
    if (s.stop_cause.kind == StopKind::limit_switch &&
        s.stop_cause.switch_name == switch_name(AXIS_Z, +1)) {
        return;
    }
    s.stop_flag = false;
    down_up(m, s.travel_height, s.z_rapid_speed);
    s.stop_flag = true;
}

// A job that switched the spindle itself leaves it off. A suspension has released the machine
// already and no byte may follow it, nor one on a port that failed: the spindle bit is only
// forgotten there, so that no later byte raises it again.
void switch_spindle_off(Machine& m) {
    MachineState& s = m.state;
    if (s.stop_cause.kind == StopKind::suspension || s.port_failed) {
        s.spindle_bits = 0;
    } else if (s.spindle_bits != 0) {
        spindle_off(m);
    }
}

// What the operator is told of a job that a limit switch ended: the switch, and the line of the
// file where the job was.
std::string limit_switch_text(const MachineState::StopCause& cause) {
    std::string text =
        "Сработал концевик " + std::string(cause.switch_name) + ": задание остановлено";
    if (cause.line > 0) {
        text += ", строка " + std::to_string(cause.line);
    }
    return text;
}

// The closing steps. A job that a limit switch ended, in its file or on its way back to 0,0,
// releases the motors whatever off_drv says, and only then tells the operator, so that the
// machine stands released while the message waits.
void finish_job(App& app, const JobKind& kind, bool stopped_at_start) {
    Machine& m = app.machine;
    MachineState& s = m.state;
    const bool completed = !s.stop_flag;
    raise_after_stop(m, stopped_at_start);
    if (m.form.CB_vozvrat.checked()) {
        down_up(m, s.travel_height, s.z_rapid_speed);
        move_to_xy(m, 0, 0, s.rapid_speed);
    }
    const bool by_switch = s.stop_cause.kind == StopKind::limit_switch;
    if (kind.owns_spindle) {
        switch_spindle_off(m);
    }
    leave_run_mode(app.gerber);
    s.stop_flag = false;
    if (m.form.off_drv.checked() || by_switch) {
        motors_off(m);
    }
    s.job_running = false;
    if (by_switch) {
        show_message(m, limit_switch_text(s.stop_cause));
    } else if (completed) {
        show_job_finished(m, app.job_started);
    }
}

// A job whose file is not there is told so before anything moves: no lift, no return to 0,0, no
// reset of the coordinates.
bool job_file_present(Machine& m, const JobPage& page) {
    const Edit& file = m.form.*page.file;
    if (job_file_exists(path_in(file))) {
        return true;
    }
    report_missing_file(m, file);
    return false;
}

// The kind of job the button starts on the page shown, once nothing stands in its way: no job
// runs, the settings allow motion and its file is there. None where the page has no kind for the
// button: the click does nothing.
const JobKind* kind_to_start(App& app, EstimatedJob button) {
    Machine& m = app.machine;
    if (m.state.job_running) {
        return nullptr;
    }
    const JobPage& page = shown_job_page(app.job_kinds, m.form);
    const JobKind* kind = started_kind(page, m.form, button);
    if (kind == nullptr || !settings_allow_motion(m) || !job_file_present(m, page)) {
        return nullptr;
    }
    return kind;
}

}  // namespace

void B_risovClick(App& app) {
    const JobKind* kind = kind_to_start(app, EstimatedJob::draw);
    if (kind == nullptr) {
        return;
    }
    const bool stopped_at_start = app.machine.state.stop_flag;
    run_job(app, [&app, kind] {
        app.table.refresh_for_job();
        kind->run(app);
    });
    finish_job(app, *kind, stopped_at_start);
}

void B_drillClick(App& app) {
    const JobKind* kind = kind_to_start(app, EstimatedJob::drill);
    if (kind == nullptr) {
        return;
    }
    Machine& m = app.machine;
    const bool stopped_at_start = m.state.stop_flag;
    run_job(app, [&app, &m, kind] {
        MachineState& s = m.state;
        s.drill_depth = edit_number(m.form.e_glubs);
        s.travel_height = edit_number(m.form.e_pero);
        s.z_rapid_speed = edit_number(m.form.e_sped_up);
        app.table.refresh_for_job();
        down_up(m, s.travel_height, s.z_rapid_speed);
        app.table.TrackBar1Change();
        kind->run(app);
    });
    finish_job(app, *kind, stopped_at_start);
}

}  // namespace mirtak
