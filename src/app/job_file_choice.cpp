/*
 * Brings a job file onto its file page, whether picked in the dialog, handed to the program to
 * open or already named in the page's edit. The three routes share one tail: the import step
 * yields a path and a report, use_job_file puts the path on the page, and say_imported then
 * reports. What differs between pages comes from their JobPage entry, which supplies the edit, the
 * importable kinds and the callbacks. Where a page's kinds disagree on the dialog's filter, the
 * kind of program chosen settles it.
 */
#include "app/job_file_choice.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/import_offer.h"
#include "app/job_kinds.h"
#include "common/platform_error.h"
#include "core/message.h"
#include "import/import_error.h"
#include "import/importer.h"

namespace mirtak {

namespace {

// The one filter that the page's kinds accepted by `accept` share; none where they differ, or
// where none is accepted.
std::optional<std::string> shared_filter(const JobPage& page,
                                         const std::function<bool(const JobKind&)>& accept) {
    std::optional<std::string> filter;
    for (const JobKind& kind : page.kinds) {
        if (!accept(kind)) {
            continue;
        }
        if (filter && *filter != kind.filter) {
            return std::nullopt;
        }
        filter = kind.filter;
    }
    return filter;
}

// The filter the page's kinds share; where they differ, the filter of the kinds of the kind of
// program (none chosen yet: as drawing), and the filter left as it was for the empty item.
void set_filter(const JobPage& page, MainForm& f) {
    // The DXF page's three kinds share one filter and settle here; the Gerber page's two differ,
    // so only the kind matching the program choice counts, for example the *.drl filter for
    // drilling.
    std::optional<std::string> filter = shared_filter(page, [](const JobKind&) { return true; });
    if (!filter) {
        const std::optional<EstimatedJob> job =
            f.Programs.item_index() < 0 ? EstimatedJob::draw : program_job(f);
        if (!job) {
            return;
        }
        filter = shared_filter(page, [job](const JobKind& kind) { return kind.button == *job; });
    }
    if (filter) {
        f.OpenFile.filter = *filter;
    }
}

}  // namespace

void ProgramsChange(MainForm& f) {
    const std::optional<EstimatedJob> job = program_job(f);
    if (!job) {
        return;
    }
    const bool drilling = *job == EstimatedJob::drill;
    f.B_risov.set_visible(!drilling);
    f.B_drill.set_visible(drilling);
    f.Label17.set_visible(drilling);
    if (drilling) {
        f.Label17.set_caption("глуб. отв.");
    }
    f.e_glubs.set_visible(drilling);
    f.Label26.set_visible(drilling);
}

void change_nameClick(App& app) {
    Machine& m = app.machine;
    MainForm& f = m.form;
    const JobPage& page = shown_job_page(app.job_kinds, f);
    if (page.choice_waits_for_job && m.state.job_running) {
        return;
    }
    set_filter(page, f);
    if (!m.host.open_file(f.OpenFile)) {
        return;
    }
    const JobFileImport chosen = offer_import(m, f.OpenFile.file_name, page.imports);
    use_job_file(app, page, chosen.path);
    say_imported(m, chosen);
}

void use_job_file(App& app, const JobPage& page, const std::string& path) {
    // The edit is filled first because take_file and preview receive only app and not the path.
    MainForm& f = app.machine.form;
    (f.*page.file).set_text(path);
    if (page.take_file) {
        page.take_file(app);
    }
    // With no kind claiming the name, both buttons keep their visibility.
    if (const JobKind* kind = kind_naming(page, path)) {
        for (const EstimatedJob job : {EstimatedJob::draw, EstimatedJob::drill}) {
            job_button(f, job).set_visible(job == kind->button);
        }
    }
    page.preview(app);
}

void open_given_file(App& app, const std::string& path) {
    Machine& m = app.machine;
    MainForm& f = m.form;
    FileKind kind{};
    // Only telling the kind is guarded here; an error from the import below goes on to the caller.
    try {
        kind = file_kind(path);
    } catch (const ImportError& e) {
        show_message(m, e.what());
        return;
    } catch (const FileError& e) {
        show_message(m, e.what());
        return;
    }
    for (const JobPage& page : app.job_kinds.pages) {
        if (std::find(page.imports.begin(), page.imports.end(), kind) == page.imports.end()) {
            continue;
        }
        // The outer control must show the page holding PageControl2 before the inner page can be
        // seen.
        f.PageControl1.set_active_page(f.PageControl2.place().page);
        f.PageControl2.set_active_page(page_index(page, f));
        const JobFileImport chosen = offer_import(m, path, page.imports);
        use_job_file(app, page, chosen.path);
        say_imported(m, chosen);
        return;
    }
}

void import_file_settings(App& app) {
    MainForm& f = app.machine.form;
    // A page whose imports list is empty, such as the G-code one, always gets an empty report and
    // is passed over.
    for (const JobPage& page : app.job_kinds.pages) {
        const JobFileImport imported =
            import_job_file(app.machine, (f.*page.file).text(), page.imports);
        if (!imported.report.empty()) {
            use_job_file(app, page, imported.path);
            say_imported(app.machine, imported);
        }
    }
}

}  // namespace mirtak
