#include "app/job_previews.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/aperture_loading.h"
#include "app/dxf_preview_drawing.h"
#include "app/estimate.h"
#include "app/estimate_caption.h"
#include "app/gcode_preview_drawing.h"
#include "app/gerber_preview_drawing.h"
#include "app/job_kinds.h"
#include "common/platform_error.h"
#include "job_readers/byte_source.h"
#include "job_readers/gcode_error.h"
#include "job_readers/line_reader.h"
#include "jobs/job_file.h"
#include "jobs/scoped_gerber_sink.h"

namespace mirtak {

namespace {

// The reach the fit starts from, in pixels at scale 1: a small drawing is fitted as if it
// reached 20 mm in both directions.
constexpr double kLeastReach = 20;
// The pixels kept free beyond the farthest point at the top and the right, so that the farthest
// track is drawn inside the picture rather than on its edge.
constexpr double kFitMargin = 4;

// A preview starts on a new white picture of the window's size at that moment.
void new_picture(App& app) {
    app.preview.create(app.forms.Form2.width, app.forms.Form2.height);
    ++app.forms.Form2.drawings;
}

// The missing-file message, and the focus back on the main window's edit that names the file, away
// from the preview window.
void report_missing(App& app, const Edit& file) {
    report_missing_file(app.machine, file);
    app.forms.Form2.focused = false;
}

// One pass of the file in Edit15 through the interpreter. Only the aperture definitions are
// passed over; every other line, "%" lines included, goes through the splitter.
void video_gbr(App& app) {
    Machine& m = app.machine;
    m.forms.Form2.visible = true;
    const Edit& file = m.form.Edit15;
    const auto draw_line = [&app](std::string_view line) {
        if (line.substr(0, 4) != "%ADD") {
            app.gerber.out_str(line);
        }
    };
    if (read_file_lines(path_in(file), draw_line) == ReadStatus::missing_file) {
        report_missing(app, file);
    }
}

// The caption back to the plain title until the previewed job's estimate is counted, from a copy
// of the program as it stands now: the job that the page of `file` says its file is for.
void estimate_previewed_job(App& app, const Edit& file) {
    if (app.machine.state.job_running) {
        return;
    }
    const EstimatedJob job =
        previewed_job(job_page_of(app.job_kinds, app.machine.form, file), app.machine.form);
    app.forms.Form2.caption = kPreviewCaption;
    app.preview_estimate.start(std::make_unique<EstimateRun>(
        app, job, default_counting_costs(app.machine.host.frequency())));
}

}  // namespace

void dxf_preview(App& app) {
    Machine& m = app.machine;
    new_picture(app);
    const Edit& file = m.form.name_files;
    if (!job_file_exists(path_in(file))) {
        report_missing(app, file);
        return;
    }
    m.forms.Form2.visible = true;
    draw_dxf_preview(app.preview, path_in(file), m.form.CB_holost);
    estimate_previewed_job(app, file);
}

void Call_V_renderClick(App& app) {
    if (!app.machine.state.job_running) {
        dxf_preview(app);
    }
}

void Button10Click(App& app) {
    // The preview makes no motion and its one message box is modal, so no job starts while it
    // runs: refusing it at the start keeps it out of a job's way.
    if (app.machine.state.job_running) {
        return;
    }
    load_apertures_if_changed(app);
    PreviewForm& window = app.forms.Form2;
    new_picture(app);
    const int width = app.preview.picture().width();
    const int height = app.preview.picture().height();
    window.visible = true;
    window.focused = true;
    GerberInterpreter& gbr = app.gerber;
    gbr.gbr_mode = names_gerber_file(app.machine.form.Edit15.text()) ? GbrMode::gerber_preview
                                                                     : GbrMode::drill_preview;
    gbr.gbr_max_x = kLeastReach;
    gbr.gbr_max_y = kLeastReach;
    gbr.gbr_scale = 1;
    {
        // The first pass only measures how far the drawing reaches.
        GerberPreviewSink measuring(app.preview, app.machine.form.CheckBox14, false);
        const ScopedGerberSink installed(gbr, measuring);
        video_gbr(app);
    }

    const double fit_x = std::max(width - kFitMargin, 1.0) / gbr.gbr_max_x;
    const double fit_y = std::max(height - kFitMargin, 1.0) / gbr.gbr_max_y;
    gbr.gbr_scale = fit_y >= fit_x ? fit_x : fit_y;
    app.preview.create(width, height);
    // The second pass draws the whole file through one painter.
    const Canvas::PaintingSession painting(app.preview);
    draw_gerber_grid(app.preview, gbr.gbr_scale);
    app.preview.move_to({0, height});
    GerberPreviewSink drawing(app.preview, app.machine.form.CheckBox14);
    {
        const ScopedGerberSink installed(gbr, drawing);
        video_gbr(app);
    }
    estimate_previewed_job(app, app.machine.form.Edit15);
}

void gcode_preview(App& app) {
    Machine& m = app.machine;
    new_picture(app);
    const Edit& file = m.form.name_gcode;
    if (!job_file_exists(path_in(file))) {
        report_missing(app, file);
        return;
    }
    m.forms.Form2.visible = true;
    const MachineState& s = m.state;
    const GcodeOptions options{.start = {s.pos_x, s.pos_y, s.pos_z},
                               .travel_height = s.travel_height};
    try {
        draw_gcode_preview(app.preview, path_in(file), options, s.table_x, s.table_y);
    } catch (const GcodeError& e) {
        throw FileError("«" + file.text() + "», " + e.what());
    }
    estimate_previewed_job(app, file);
}

void B_gcode_viewClick(App& app) {
    if (!app.machine.state.job_running) {
        gcode_preview(app);
    }
}

void show_preview_estimate(App& app) {
    if (std::optional<std::string> caption = app.preview_estimate.take_finished()) {
        app.forms.Form2.caption = std::move(*caption);
    }
}

}  // namespace mirtak
