#include "jobs/gerber_job.h"

#include <string_view>

#include "core/config.h"
#include "core/step_generator.h"
#include "formats/byte_source.h"
#include "formats/line_reader.h"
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
    if (!job_file_exists(path_in(file))) {
        report_missing_file(m, file);
        return;
    }
    GerberMachineSink machine_sink(m, mark_hole);
    const ScopedGerberSink installed(gbr, machine_sink);
    FileSource source(path_in(file));
    LineReader lines(source);
    std::string_view line;
    while (!stop_requested(m) && lines.next(line)) {
        if (line.empty() || line.front() == '%') {
            continue;
        }
        gbr.out_str(line);
    }
}

}  // namespace mirtak
