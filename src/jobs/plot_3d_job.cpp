/*
 * Drives the machine along each LINE while the DXF reader is still going through the file: the
 * reader hands every entity to a callback, which moves to the start and then to the end. A second
 * callback lets the reader ask whether to stop.
 */
#include "jobs/plot_3d_job.h"

#include "core/config.h"
#include "core/moves.h"
#include "core/step_generator.h"
#include "job_readers/dxf_reader.h"
#include "jobs/job_file.h"
#include "jobs/job_rounding.h"

namespace mirtak {

void risunok_3d(Machine& m) {
    get_rejim(m);
    const Edit& file = m.form.name_files;
    const auto cut = [&m](const DxfEntity& e) {
        // Other kinds leave before job_line is set, so it keeps the last LINE's number.
        if (e.kind != DxfEntityKind::line) {
            return;
        }
        m.state.job_line = e.line;
        const int n = rounding_digits(m);
        const double speed = m.state.work_speed;
        move_to_xyz(m, round_to_digits(e.x1, n), round_to_digits(e.y1, n), round_to_digits(e.z1, n),
                    speed);
        move_to_xyz(m, round_to_digits(e.x2, n), round_to_digits(e.y2, n), round_to_digits(e.z2, n),
                    speed);
    };
    // Only a missing file is reported here; any other result ends the job without a message.
    if (read_dxf_file(path_in(file), dxf_relief_options(), cut,
                      [&m] { return stop_requested(m); }) == ReadStatus::missing_file) {
        report_missing_file(m, file);
    }
}

}  // namespace mirtak
