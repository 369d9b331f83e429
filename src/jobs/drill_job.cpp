#include "jobs/drill_job.h"

#include "core/config.h"
#include "core/edit_number.h"
#include "core/moves.h"
#include "job_readers/dxf_reader.h"
#include "jobs/job_file.h"

namespace mirtak {

namespace {

// The fast descent stops this high above the work; the feed starts here.
constexpr double kApproachHeight = 0.2;

// The drilling job reads the same edits as every job, in the same order, and then the depth.
void read_drilling_parameters(Machine& m) {
    get_rejim(m);
    m.state.drill_depth = edit_number(m.form.e_glubs);
}

void drill_hole(Machine& m, double x, double y) {
    const MachineState& s = m.state;
    if (s.pos_x != x || s.pos_y != y) {
        down_up(m, s.travel_height, s.z_rapid_speed);
        move_to_xy(m, x, y, s.rapid_speed);
    }
    down_up(m, kApproachHeight, s.z_rapid_speed);
    down_up(m, -s.drill_depth, s.z_work_speed);
}

}  // namespace

void go_drill(Machine& m) {
    m.state.pos_x = 0;
    m.state.pos_y = 0;
    m.state.coordinates_set();
    read_drilling_parameters(m);
    const Edit& file = m.form.name_files;
    const auto drill = [&m](const DxfEntity& e) {
        if (e.kind == DxfEntityKind::point) {
            m.state.job_line = e.line;
            drill_hole(m, e.x1, e.y1);
        }
    };
    if (read_dxf_file(path_in(file), dxf_drilling_options(), drill) == ReadStatus::missing_file) {
        report_missing_file(m, file);
        return;
    }
    const MachineState& s = m.state;
    down_up(m, s.travel_height, s.z_rapid_speed);
    if (m.form.CB_vozvrat.checked()) {
        move_to_xy(m, 0, 0, s.rapid_speed);
    }
}

}  // namespace mirtak
