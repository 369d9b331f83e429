#include "jobs/optimiser.h"

#include "jobs/optimiser_dxf.h"
#include "jobs/optimiser_order.h"
#include "jobs/optimiser_text.h"

namespace mirtak {

void optimise_dxf_file(const std::filesystem::path& input, const std::filesystem::path& output) {
    const std::vector<std::string> lines = read_text_lines(input);
    const std::vector<LineEntity> entities = find_line_entities(lines);
    std::vector<Segment> segments = read_segments(lines, entities);
    order_segments(segments);
    write_text_lines(output, rewrite_lines(lines, entities, segments));
}

}  // namespace mirtak
