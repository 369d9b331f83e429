/*
 * Runs a G-code program in two passes over the same file: a check, then a reading whose commands
 * go to a GcodeMachineSink. Both passes get the same options, so they begin from the same position
 * and travel height. The job edits are read before either pass, and a check that does not complete
 * ends the job.
 */
#include "jobs/gcode_job.h"

#include <cstddef>
#include <string>

#include "common/platform_error.h"
#include "core/config.h"
#include "core/edit_number.h"
#include "core/message.h"
#include "core/step_generator.h"
#include "job_readers/gcode_error.h"
#include "job_readers/gcode_reader.h"
#include "jobs/gcode_machine_sink.h"
#include "jobs/job_file.h"

namespace mirtak {

namespace {

// The check pass reads the whole file before the first step, a long while for a large one: the
// interface is kept alive every so many lines, so that STOP ends it.
constexpr std::size_t kLinesBetweenPumps = 1024;

constexpr double kFinestChord = 0.001;
constexpr double kCoarsestChord = 1;

}  // namespace

double gcode_chord_error(const MainForm& f) {
    const Edit& edit = f.E_gcode_chord;
    const double chord = edit_number(edit);
    // Negated so that a NaN, for which both comparisons are false, is refused too; 0.001 and 1
    // themselves pass.
    if (!(chord >= kFinestChord && chord <= kCoarsestChord)) {
        throw ConversionError(
            edit_message(edit, quoted_text(edit.text()) + " — допустимо от 0,001 до 1 мм"));
    }
    return chord;
}

void run_gcode(Machine& m) {
    get_rejim(m);
    const double chord_error = gcode_chord_error(m.form);
    MachineState& s = m.state;
    const Edit& file = m.form.name_gcode;
    const GcodeOptions options{.start = {s.pos_x, s.pos_y, s.pos_z},
                               .travel_height = s.travel_height};
    std::size_t lines = 0;
    const StopRequest stop = [&m, &lines] {
        // Call 1023 only looks at the stop request; call 1024 pumps first, so a STOP handled there
        // is seen at once.
        if (++lines % kLinesBetweenPumps == 0) {
            m.host.pump();
        }
        return stop_requested(m);
    };
    try {
        const GcodeCheck check = check_gcode_file(path_in(file), options, stop);
        if (check.status == ReadStatus::missing_file) {
            report_missing_file(m, file);
            return;
        }
        if (check.status != ReadStatus::completed) {
            return;
        }
        GcodeMachineSink sink(m, chord_error);
        read_gcode_file(path_in(file), sink, options, [&m] { return stop_requested(m); });
        // The note comes from the check pass and is held back when the run was stopped.
        if (!check.end.note.empty() && !s.stop_flag) {
            show_message(m, check.end.note);
        }
    } catch (const GcodeError& e) {
        throw FileError("«" + file.text() + "», " + e.what());
    }
}

}  // namespace mirtak
