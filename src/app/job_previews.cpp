#include "app/job_previews.h"

#include <string_view>

#include "formats/byte_source.h"
#include "formats/line_reader.h"
#include "jobs/job_file.h"
#include "jobs/scoped_gerber_sink.h"

namespace mirtak {

namespace {

// The preview window's image at the size the window is shown with.
constexpr double kPreviewWidth = 300;
constexpr double kPreviewHeight = 200;
// The reach the fit starts from, in pixels at scale 1: a small drawing is fitted as if it
// reached 20 mm in both directions.
constexpr double kLeastReach = 20;

// The preview's bookkeeping of how far the drawing reaches; nothing is drawn yet.
class ReachSink : public GerberSink {
  public:
    void select_aperture(GerberInterpreter&, int) override {}
    void stroke(GerberInterpreter& gbr) override { widen(gbr, gbr.gbr_x, gbr.gbr_y); }
    void circle(GerberInterpreter& gbr) override {
        if (gbr.gbr_x + gbr.gbr_i > gbr.gbr_max_x) {
            gbr.gbr_max_x = gbr.gbr_x + 2 * gbr.gbr_i;
        }
        if (gbr.gbr_y + gbr.gbr_i > gbr.gbr_max_y) {
            gbr.gbr_max_y = gbr.gbr_y + 2 * gbr.gbr_i;
        }
    }
    void move(GerberInterpreter& gbr) override { widen(gbr, gbr.gbr_x, gbr.gbr_y); }
    void flash(GerberInterpreter&, const ApertureEntry&) override {}
    void hole(GerberInterpreter& gbr) override { widen(gbr, gbr.gbr_x, gbr.gbr_y); }

  private:
    static void widen(GerberInterpreter& gbr, double x, double y) {
        if (x > gbr.gbr_max_x) {
            gbr.gbr_max_x = x;
        }
        if (y > gbr.gbr_max_y) {
            gbr.gbr_max_y = y;
        }
    }
};

// One pass of the file in Edit15 through the interpreter. Only the aperture definitions are
// passed over; every other line, "%" lines included, goes through the splitter.
void video_gbr(App& app) {
    Machine& m = app.machine;
    m.forms.Form2.visible = true;
    const Edit& file = m.form.Edit15;
    if (!job_file_exists(path_in(file))) {
        report_missing_file(m, file);
        return;
    }
    FileSource source(path_in(file));
    LineReader lines(source);
    std::string_view line;
    while (lines.next(line)) {
        if (line.substr(0, 4) != "%ADD") {
            app.gerber.out_str(line);
        }
    }
}

}  // namespace

void dxf_preview(Machine& m) {
    const Edit& file = m.form.name_files;
    if (!job_file_exists(path_in(file))) {
        report_missing_file(m, file);
        return;
    }
    m.forms.Form2.visible = true;
}

void Call_V_renderClick(Machine& m) {
    if (!m.state.job_running) {
        dxf_preview(m);
    }
}

void Button10Click(App& app) {
    if (app.machine.state.job_running) {
        return;
    }
    PreviewForm& window = app.forms.Form2;
    window.visible = true;
    window.focused = true;
    GerberInterpreter& gbr = app.gerber;
    gbr.gbr_mode = names_gerber_file(app.machine.form.Edit15.text()) ? GbrMode::gerber_preview
                                                                     : GbrMode::drill_preview;
    ReachSink reach;
    const ScopedGerberSink installed(gbr, reach);
    gbr.gbr_max_x = kLeastReach;
    gbr.gbr_max_y = kLeastReach;
    gbr.gbr_scale = 1;
    video_gbr(app);
    const double fit_x = kPreviewWidth / gbr.gbr_max_x;
    const double fit_y = kPreviewHeight / gbr.gbr_max_y;
    gbr.gbr_scale = fit_y >= fit_x ? fit_x : fit_y;
    video_gbr(app);
}

}  // namespace mirtak
