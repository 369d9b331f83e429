#include "app/gcode_line.h"

#include <string>
#include <utility>

#include "common/platform_error.h"
#include "core/config.h"
#include "core/message.h"
#include "core/settings_gate.h"
#include "core/step_generator.h"
#include "job_readers/gcode_error.h"
#include "job_readers/gcode_interpreter.h"
#include "jobs/gcode_job.h"
#include "jobs/gcode_machine_sink.h"

namespace mirtak {

namespace {

constexpr char kEnter = '\r';

using StopKind = MachineState::StopCause::Kind;

// What a job keeps in the machine state while the operator types a line during one of its pauses:
// the line runs with its own, and the job's are put back once it has ended, however it ended.
class TypedLineState {
  public:
    explicit TypedLineState(MachineState& s)
        : s_(s),
          running_(std::exchange(s.typed_line_running, true)),
          job_line_(s.job_line),
          stop_cause_(std::exchange(s.stop_cause, {})) {}
    ~TypedLineState() {
        s_.typed_line_running = running_;
        s_.job_line = job_line_;
        s_.stop_cause = stop_cause_;
    }
    TypedLineState(const TypedLineState&) = delete;
    TypedLineState& operator=(const TypedLineState&) = delete;

  private:
    MachineState& s_;
    bool running_;
    std::size_t job_line_;
    MachineState::StopCause stop_cause_;
};

// The machine left safe after a line that did not end as written. A suspension (Ctrl-Z) has
// released the machine already and no byte may follow it; a port that failed takes none: the
// spindle bit is only forgotten there, so that no later byte raises it again.
void leave_safe(Machine& m) {
    MachineState& s = m.state;
    if (s.stop_cause.kind == StopKind::suspension || s.port_failed) {
        s.spindle_bits = 0;
        return;
    }
    if (s.spindle_bits != 0) {
        spindle_off(m);
    }
    motors_off(m);
}

void run_typed_line(Machine& m, const std::string& text) {
    MachineState& s = m.state;
    get_rejim(m);
    const double chord_error = gcode_chord_error(m.form);
    const GcodeOptions options{.start = {s.pos_x, s.pos_y, s.pos_z},
                               .travel_height = s.travel_height};
    try {
        GcodeNullSink check;
        GcodeInterpreter(check, options).interpret(text, 1);
    } catch (const GcodeError& e) {
        throw FileError(quoted_text(text) + ", " + e.what());
    }
    const TypedLineState kept(s);
    try {
        GcodeMachineSink sink(m, chord_error);
        GcodeInterpreter(sink, options).interpret(text, 1);
    } catch (...) {
        leave_safe(m);
        s.stop_flag = false;
        throw;
    }
    const bool ended_as_written = !stop_requested(m);
    if (!ended_as_written) {
        leave_safe(m);
    } else if (m.form.off_dv_ru.checked() && s.spindle_bits == 0) {
        motors_off(m);
    }
    s.stop_flag = false;
    if (s.stop_cause.kind == StopKind::limit_switch) {
        show_message(m, "Сработал концевик " + std::string(s.stop_cause.switch_name) +
                            ": строка G-code остановлена");
    }
}

}  // namespace

void E_gcode_lineKeyPress(Machine& m, char key) {
    if (key != kEnter || !settings_allow_motion(m)) {
        return;
    }
    run_typed_line(m, m.form.E_gcode_line.text());
}

}  // namespace mirtak
