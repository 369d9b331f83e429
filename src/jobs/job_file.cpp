#include "jobs/job_file.h"

#include "jobs/job_messages.h"

namespace mirtak {

void report_missing_file(Machine& m, const Edit& path_edit) {
    show_job_message(m, kMissingFileMessage);
    m.form.focused = path_edit.name();
}

}  // namespace mirtak
