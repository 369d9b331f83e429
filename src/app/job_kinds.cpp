/*
 * Answers the lookups on the job table by scanning its rows in order and taking the first match.
 * The page lookups throw when no row fits, while the kind lookups return null and leave that case
 * to the caller. Results refer into the table passed in, so they last only as long as its vectors
 * stay unchanged.
 */
#include "app/job_kinds.h"

#include <stdexcept>
#include <string>

namespace mirtak {

namespace {

constexpr int PROGRAM_DRAWING = 0;
constexpr int PROGRAM_DRILLING = 1;

}  // namespace

int page_index(const JobPage& page, const MainForm& f) {
    const Place at = (f.*page.file).place();
    // An edit placed on another page control gives -1, so its page number there cannot be mistaken
    // for one of PageControl2.
    return at.pages == &f.PageControl2 ? at.page : -1;
}

const JobPage& shown_job_page(const JobKinds& kinds, const MainForm& f) {
    const int shown = f.PageControl2.active_page();
    for (const JobPage& page : kinds.pages) {
        if (page_index(page, f) == shown) {
            return page;
        }
    }
    throw std::logic_error("no kind of job has its file on page " + std::to_string(shown) +
                           " of PageControl2");
}

const JobPage& job_page_of(const JobKinds& kinds, const MainForm& f, const Edit& file) {
    for (const JobPage& page : kinds.pages) {
        // Compares addresses, so `file` must be the edit of this very form, not of a copy.
        if (&(f.*page.file) == &file) {
            return page;
        }
    }
    throw std::logic_error("no kind of job reads the file " + file.name() + " names");
}

const JobKind* started_kind(const JobPage& page, const MainForm& f, EstimatedJob button) {
    for (const JobKind& kind : page.kinds) {
        // An empty `chosen` ends the search, so a conditional kind with the same button must stand
        // before it.
        if (kind.button == button && (!kind.chosen || kind.chosen(f))) {
            return &kind;
        }
    }
    return nullptr;
}

const JobKind* kind_naming(const JobPage& page, const std::string& path) {
    for (const JobKind& kind : page.kinds) {
        if (kind.names_its_file && kind.names_its_file(path)) {
            return &kind;
        }
    }
    return nullptr;
}

std::optional<EstimatedJob> program_job(const MainForm& f) {
    switch (f.Programs.item_index()) {
        case PROGRAM_DRAWING:
            return EstimatedJob::draw;
        case PROGRAM_DRILLING:
            return EstimatedJob::drill;
        default:
            return std::nullopt;
    }
}

EstimatedJob previewed_job(const JobPage& page, const MainForm& f) {
    if (const JobKind* kind = kind_naming(page, (f.*page.file).text())) {
        return kind->button;
    }
    // An empty optional never equals drill, so an unset program falls through to draw.
    return program_job(f) == EstimatedJob::drill ? EstimatedJob::drill : EstimatedJob::draw;
}

Button& job_button(MainForm& f, EstimatedJob job) {
    return job == EstimatedJob::draw ? f.B_risov : f.B_drill;
}

}  // namespace mirtak
