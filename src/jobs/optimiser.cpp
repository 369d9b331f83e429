#include "jobs/optimiser.h"

#include "common/atomic_file.h"
#include "job_readers/line_reader.h"
#include "jobs/optimiser_dxf.h"
#include "jobs/optimiser_order.h"
#include "jobs/optimiser_text.h"
#include "jobs/optimiser_two_opt.h"

namespace mirtak {

// The text is held once, as read, and walked in place; beside it stand only the segments, the
// ordering's index while it runs, and then the rewritten text, which takes the place of the old
// text's pages as the rewrite passes them.
void optimise_dxf_file(const std::filesystem::path& input, const std::filesystem::path& output,
                       OptimiserOptions options) {
    FileText text(input);
    // A line no job file holds refuses the file before anything is written.
    check_line_lengths(text.view(), input.string());
    std::vector<Segment> segments = read_segments(text.view());
    order_segments(segments);
    if (options.two_opt) {
        improve_by_two_opt(segments);
    }
    replace_file_atomically(
        output, rewrite_text(text.view(), segments,
                             [&text](std::size_t offset) { text.release_before(offset); }));
}

}  // namespace mirtak
