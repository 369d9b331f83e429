#include "jobs/job_file.h"

#include "core/message.h"

namespace mirtak {

void report_missing_file(Machine& m, const Edit& path_edit) {
    show_message(m, kMissingFileMessage);
    m.form.focused = path_edit.name();
}

}  // namespace mirtak
