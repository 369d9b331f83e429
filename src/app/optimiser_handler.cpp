/*
 * Writes an optimised copy of the chosen drawing, then makes it the current file before
 * previewing, since the callback is passed no file name.
 */
#include "app/optimiser_handler.h"

#include <string>

#include "jobs/optimiser.h"
#include "jobs/optimiser_name.h"

namespace mirtak {

void B_optimClick(Machine& m, const std::function<void()>& dxf_preview) {
    const std::string input = m.form.name_files.text();
    const std::string output = optimised_name(input);
    optimise_dxf_file(input, output, {.two_opt = m.form.CB_two_opt.checked()});
    m.form.name_files.set_text(output);
    dxf_preview();
}

}  // namespace mirtak
