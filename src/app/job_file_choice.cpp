#include "app/job_file_choice.h"

#include <string>

#include "app/aperture_loading.h"
#include "app/job_previews.h"
#include "jobs/job_file.h"

namespace mirtak {

namespace {

constexpr int KIND_DRAWING = 0;
constexpr int KIND_DRILLING = 1;
constexpr int KIND_NONE = -1;

void set_filter(MainForm& f) {
    if (f.PageControl2.active_page() != PAGE_GERBER) {
        f.OpenFile.filter = "файлы AutoCad DXF|*.dxf|";
        return;
    }
    const int kind = f.Programs.item_index();
    if (kind == KIND_NONE || kind == KIND_DRAWING) {
        f.OpenFile.filter = "файлы Gerber RS274 GBR|*.gbr|";
    } else if (kind == KIND_DRILLING) {
        f.OpenFile.filter = "файл сверления DRL |*.drl|";
    }
}

}  // namespace

void ProgramsChange(MainForm& f) {
    switch (f.Programs.item_index()) {
        case KIND_DRAWING:
            f.B_risov.set_visible(true);
            f.B_drill.set_visible(false);
            f.Label17.set_visible(false);
            f.e_glubs.set_visible(false);
            f.Label26.set_visible(false);
            break;
        case KIND_DRILLING:
            f.B_risov.set_visible(false);
            f.B_drill.set_visible(true);
            f.Label17.set_visible(true);
            f.Label17.set_caption("глуб. отв.");
            f.e_glubs.set_visible(true);
            f.Label26.set_visible(true);
            break;
        default:
            break;
    }
}

void change_nameClick(App& app) {
    Machine& m = app.machine;
    MainForm& f = m.form;
    const bool gerber_tab = f.PageControl2.active_page() == PAGE_GERBER;
    if (gerber_tab && m.state.job_running) {
        return;
    }
    set_filter(f);
    if (!m.host.open_file(f.OpenFile)) {
        return;
    }
    const std::string path = f.OpenFile.file_name;
    if (!gerber_tab) {
        f.name_files.set_text(path);
        dxf_preview(app);
        return;
    }
    f.Edit15.set_text(path);
    if (load_apertures(app) == ReadStatus::missing_file) {
        report_missing_file(m, f.Edit15);
    }
    const bool gerber_file = names_gerber_file(path);
    f.B_risov.set_visible(gerber_file);
    f.B_drill.set_visible(!gerber_file);
    Button10Click(app);
}

}  // namespace mirtak
