#include "app/estimate_key.h"

#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "jobs/job_file.h"

namespace mirtak {

namespace {

// The size and the time of the last change of the file an edit names; a path that names no file
// (a number, an empty text, a file gone) gives an error's zeros.
std::string file_stamp(const Edit& edit) {
    std::error_code size_error;
    std::error_code time_error;
    const auto size = std::filesystem::file_size(path_in(edit), size_error);
    const auto changed = std::filesystem::last_write_time(path_in(edit), time_error);
    return std::to_string(size_error ? 0 : size) + "@" +
           std::to_string(time_error ? 0 : changed.time_since_epoch().count()) + "\n";
}

}  // namespace

EstimateKey estimate_key(const App& app, EstimatedJob job) {
    EstimateKey key{job, {}, app.machine.state, app.gerber, app.apertures_from, {}};
    for (const ListedForm& window : app.forms.listed()) {
        for (const Control* c : window.form->controls()) {
            key.controls += c->state_text();
            if (const auto* edit = dynamic_cast<const Edit*>(c)) {
                key.files += file_stamp(*edit);
            }
        }
    }
    return key;
}

}  // namespace mirtak
