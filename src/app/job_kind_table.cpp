#include <string>

#include "app/aperture_loading.h"
#include "app/app.h"
#include "app/job_kinds.h"
#include "app/job_previews.h"
#include "jobs/drill_job.h"
#include "jobs/gcode_job.h"
#include "jobs/gerber_job.h"
#include "jobs/job_file.h"
#include "jobs/plot_3d_job.h"
#include "jobs/plot_job.h"

namespace mirtak {

namespace {

constexpr const char* kDxfFilter = "файлы AutoCad DXF|*.dxf|";

// The Gerber and drill runs take the apertures of the file as it stands now, and mark each drilled
// hole on the work table.
void run_board_file(App& app, void (*enter_run)(GerberInterpreter&)) {
    load_apertures_if_changed(app);
    enter_run(app.gerber);
    risunok_gbr(app.machine, app.gerber, [&app] { app.table.mark_hole(); });
}

// A file chosen on the Gerber tab loads its apertures into the interpreter and the grid at once.
void take_board_file(App& app) {
    if (load_apertures(app) == ReadStatus::missing_file) {
        report_missing_file(app.machine, app.machine.form.Edit15);
    }
}

JobPage dxf_page() {
    return {
        .file = &MainForm::name_files,
        .imports = {FileKind::drawing},
        .choice_waits_for_job = false,
        .take_file = {},
        .preview = dxf_preview,
        .kinds =
            {
                {.name = "DXF drawing",
                 .button = EstimatedJob::draw,
                 .chosen = [](const MainForm& f) { return !f.CB_3d_dxf.checked(); },
                 .names_its_file = {},
                 .filter = kDxfFilter,
                 .run = [](App& app) { risunok(app.machine); }},
                {.name = "3D DXF",
                 .button = EstimatedJob::draw,
                 .chosen = [](const MainForm& f) { return f.CB_3d_dxf.checked(); },
                 .names_its_file = {},
                 .filter = kDxfFilter,
                 .run = [](App& app) { risunok_3d(app.machine); }},
                {.name = "DXF drilling",
                 .button = EstimatedJob::drill,
                 .chosen = {},
                 .names_its_file = {},
                 .filter = kDxfFilter,
                 .run = [](App& app) { go_drill(app.machine); }},
            },
    };
}

// A path ending in "GBR" or "gbr" is a Gerber file; any other ending, a mixed-case one included,
// a drill file.
JobPage board_page() {
    return {
        .file = &MainForm::Edit15,
        .imports = {FileKind::gerber, FileKind::drill},
        .choice_waits_for_job = true,
        .take_file = take_board_file,
        .preview = Button10Click,
        .kinds =
            {
                {.name = "Gerber",
                 .button = EstimatedJob::draw,
                 .chosen = {},
                 .names_its_file = names_gerber_file,
                 .filter = "файлы Gerber RS274 GBR|*.gbr|",
                 .run = [](App& app) { run_board_file(app, enter_gerber_run); }},
                {.name = "drill file",
                 .button = EstimatedJob::drill,
                 .chosen = {},
                 .names_its_file = [](const std::string& path) { return !names_gerber_file(path); },
                 .filter = "файл сверления DRL |*.drl|",
                 .run = [](App& app) { run_board_file(app, enter_drill_run); }},
            },
    };
}

// A G-code program, run by "Рисовать", which a program chosen on the page shows whatever its name.
JobPage gcode_page() {
    return {
        .file = &MainForm::name_gcode,
        .imports = {},
        .choice_waits_for_job = true,
        .take_file = {},
        .preview = gcode_preview,
        .kinds =
            {
                {.name = "G-code",
                 .button = EstimatedJob::draw,
                 .chosen = {},
                 .names_its_file = [](const std::string&) { return true; },
                 .filter = "программы G-code|*.nc *.ngc *.gcode *.tap *.cnc *.txt|",
                 .run = [](App& app) { run_gcode(app.machine); },
                 .owns_spindle = true},
            },
    };
}

}  // namespace

JobKinds standard_job_kinds() {
    return {{dxf_page(), board_page(), gcode_page()}};
}

}  // namespace mirtak
