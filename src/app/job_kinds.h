#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/job_estimate.h"
#include "core/forms.h"
#include "import/file_kind.h"

namespace mirtak {

struct App;

// One kind of job: the button that starts it, when that button starts it rather than another kind
// of its page, which files it takes for its own, the file dialog's filter for them, and the job.
struct JobKind {
    // What it is, in a few plain words ("DXF drawing"), for the reader and the tests.
    std::string name;
    // The button that starts it: "Рисовать" (draw) or "Сверлить" (drill).
    EstimatedJob button = EstimatedJob::draw;
    // Whether its button starts this kind rather than a later one of its page, as the form stands;
    // empty: it does.
    std::function<bool(const MainForm&)> chosen;
    // Whether a path names a file of this kind, by the name alone; a chosen file of the kind shows
    // the kind's button, and its preview is estimated as the kind's job. Empty: the kind of program
    // (Programs) decides instead.
    std::function<bool(const std::string& path)> names_its_file;
    // The file dialog's filter for its files, "caption|patterns|".
    std::string filter;
    // The job on the file its page names, run by its button's handler with job_running set, after
    // the button's own preparations and before its closing steps.
    std::function<void(App&)> run;
    // Whether the job switches the spindle itself (M3, M5) rather than by hand or by the tool's
    // height: the closing steps then switch it off once the tool is raised and back, however the
    // job ended.
    bool owns_spindle = false;
};

// A page of PageControl2 with the kinds of job whose file is chosen there. The page is the one its
// file edit is declared on.
struct JobPage {
    // The edit that names the page's file.
    Edit MainForm::*file = nullptr;
    // What the importer may turn a file chosen here into (import/file_kind.h); the other kinds of
    // file it reads are left to their own pages.
    std::vector<FileKind> imports;
    // A file is not chosen here while a job runs: taking it would change what the running job
    // reads.
    bool choice_waits_for_job = false;
    // What taking a chosen file does once the edit names it, before its preview; empty: nothing.
    std::function<void(App&)> take_file;
    // The page's preview of its file.
    std::function<void(App&)> preview;
    std::vector<JobKind> kinds;
};

// Every kind of job, page by page: what the job buttons, the file buttons, the previews and their
// estimates look up, so that a new kind of job is a row here and its own files. An estimate's copy
// of the program takes the table with it.
struct JobKinds {
    std::vector<JobPage> pages;
};

// The program's own kinds (app/job_kind_table.cpp).
JobKinds standard_job_kinds();

// The page of PageControl2 that a row stands for.
int page_index(const JobPage& page, const MainForm& f);

// The row of the page PageControl2 shows now; a std::logic_error when the table has none.
const JobPage& shown_job_page(const JobKinds& kinds, const MainForm& f);

// The row whose file `file` names; a std::logic_error when the table has none.
const JobPage& job_page_of(const JobKinds& kinds, const MainForm& f, const Edit& file);

// The kind `button` starts on the page as the form stands: the first of the page's kinds with that
// button whose `chosen` holds. None when the page has no kind for the button.
const JobKind* started_kind(const JobPage& page, const MainForm& f, EstimatedJob button);

// The first kind of the page that takes `path` for its own by its name; none when no kind does.
const JobKind* kind_naming(const JobPage& page, const std::string& path);

// The job the kind of program (Programs) is for: "Рисование" drawing, "сверление" drilling; none
// before a kind is chosen and for the empty item.
std::optional<EstimatedJob> program_job(const MainForm& f);

// The job the page's file is for, as its preview estimates it: the button of the kind that takes
// the file for its own by its name; else drilling where the kind of program is drilling, and
// drawing otherwise.
EstimatedJob previewed_job(const JobPage& page, const MainForm& f);

// The button that starts the job.
Button& job_button(MainForm& f, EstimatedJob job);

}  // namespace mirtak
