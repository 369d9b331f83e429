#include "app/job_file_choice.h"

#include <string>

#include "app/aperture_loading.h"
#include "app/import_offer.h"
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
    const JobFileImport chosen = offer_import(m, f.OpenFile.file_name, gerber_tab);
    use_job_file(app, chosen.path, gerber_tab);
    say_imported(m, chosen);
}

void use_job_file(App& app, const std::string& path, bool gerber_tab) {
    Machine& m = app.machine;
    MainForm& f = m.form;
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

void import_file_settings(App& app) {
    MainForm& f = app.machine.form;
    for (const bool gerber_tab : {false, true}) {
        const Edit& edit = gerber_tab ? f.Edit15 : f.name_files;
        const JobFileImport imported = import_job_file(app.machine, edit.text(), gerber_tab);
        if (!imported.report.empty()) {
            use_job_file(app, imported.path, gerber_tab);
            say_imported(app.machine, imported);
        }
    }
}

}  // namespace mirtak
