#include "jobs/drill_job.h"

#include "common/number_text.h"
#include "core/moves.h"
#include "formats/dxf_reader.h"
#include "jobs/job_file.h"

namespace mirtak {

namespace {

// The fast descent stops this high above the work; the feed starts here.
constexpr double kApproachHeight = 0.2;

void read_drilling_parameters(Machine& m) {
    MachineState& s = m.state;
    const MainForm& f = m.form;
    s.work_speed = parse_edit_number(f.e_sped.text());
    s.rapid_speed = parse_edit_number(f.e_sped2.text());
    s.travel_height = parse_edit_number(f.e_pero.text());
    s.z_rapid_speed = parse_edit_number(f.e_sped_up.text());
    s.z_work_speed = parse_edit_number(f.e_sped_dow.text());
    s.drill_depth = parse_edit_number(f.e_glubs.text());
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
    read_drilling_parameters(m);
    const Edit& file = m.form.name_files;
    const auto drill = [&m](const DxfEntity& e) {
        if (e.kind == DxfEntityKind::point) {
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
