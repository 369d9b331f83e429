/*
 * Passes a file line by line to the Gerber interpreter while a GerberMachineSink is installed to
 * carry out its commands. The run mode must be entered beforehand, since risunok_gbr neither sets
 * nor clears it.
 */
#include "jobs/gerber_job.h"

#include <string_view>

#include "core/config.h"
#include "core/step_generator.h"
#include "job_readers/line_reader.h"
#include "jobs/gerber_machine_sink.h"
#include "jobs/job_file.h"
#include "jobs/scoped_gerber_sink.h"

namespace mirtak {

void enter_gerber_run(GerberInterpreter& gbr) {
    gbr.gbr_mode = GbrMode::gerber_run;
    gbr.gbr_select_pending = false;
}

void enter_drill_run(GerberInterpreter& gbr) {
    gbr.gbr_mode = GbrMode::drill_run;
}

void leave_run_mode(GerberInterpreter& gbr) {
    gbr.gbr_mode = GbrMode::none;
}

void risunok_gbr(Machine& m, GerberInterpreter& gbr, const std::function<void()>& mark_hole) {
    get_rejim(m);
    // The preview window keeps showing the file's last preview while the job runs.
    m.forms.Form2.visible = true;
    const Edit& file = m.form.Edit15;
    GerberMachineSink machine_sink(m, mark_hole);
    // Declared after machine_sink, so it is destroyed first, while that sink still exists.
    const ScopedGerberSink installed(gbr, machine_sink);
    m.state.job_line = 0;
    const auto run_line = [&gbr, &m](std::string_view line) {
        // Counted before the filter, so job_line also includes the empty and '%' lines that the
        // interpreter never gets.
        ++m.state.job_line;
        if (!line.empty() && line.front() != '%') {
            gbr.out_str(line);
        }
    };
    if (read_file_lines(path_in(file), run_line, [&m] { return stop_requested(m); }) ==
        ReadStatus::missing_file) {
        report_missing_file(m, file);
    }
}

}  // namespace mirtak
