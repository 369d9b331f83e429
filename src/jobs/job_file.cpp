#include "jobs/job_file.h"

#include <string>

#include "core/message.h"

namespace mirtak {

void report_missing_file(Machine& m, const Edit& path_edit) {
    // The path on a line of its own: the operator sees which name to mend.
    show_message(m, std::string(kMissingFileMessage) + "\n" + path_edit.text());
    m.form.focused = path_edit.name();
}

}  // namespace mirtak
