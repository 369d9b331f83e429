#include "jobs/job_file.h"

namespace mirtak {

namespace {

// The caption of the program's plain message boxes.
constexpr std::string_view kApplicationTitle = "Mirtak-cnc 7.3";

}  // namespace

std::filesystem::path path_in(const Edit& edit) { return std::filesystem::path(edit.text()); }

void report_missing_file(Machine& m, const Edit& path_edit) {
    m.host.message_box(kMissingFileMessage, kApplicationTitle);
    m.form.focused = path_edit.name();
}

}  // namespace mirtak
