#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "jobs/optimiser_segment.h"

namespace mirtak {

// Which coordinate of a segment a group code carries: " 10", " 20", " 11", " 21".
enum class Coordinate { start_x, start_y, end_x, end_y };

// One LINE entity of the file's text, as the optimiser's walk finds it.
struct LineEntity {
    // The "LINE" line, and the line the walk ended at (its "  0", or the number of lines).
    std::size_t name_line = 0;
    std::size_t end_line = 0;
    // The line after each code met on the walk, in walk order (the number of lines when the code
    // was the last line). The last one of each coordinate is its text.
    struct Value {
        std::size_t line;
        Coordinate coordinate;
    };
    std::vector<Value> values;
};

// The LINE index and the walk of every entity. Each line reading exactly "LINE" starts an entity.
// Its walk begins at the next line, which is only tested for "  0"; every line after it, value
// lines included, is tested for "  0" (which ends the walk) and for the four short-spelled codes,
// whose following line becomes that coordinate's text without being skipped.
std::vector<LineEntity> find_line_entities(const std::vector<std::string>& lines);

// Each entity's four texts converted with dxf_number; a coordinate with no text converts the empty
// text and so throws ConversionError.
std::vector<Segment> read_segments(const std::vector<std::string>& lines,
                                   const std::vector<LineEntity>& entities);

// The text with the k-th entity's value lines carrying the k-th segment, in the shortest general
// form with '.' as the decimal point; every other line as it was. The line that ends a walk stays
// as it is even where a code stood right before it, so no entity loses its end. Where malformed
// walks overlap (no "  0" between two "LINE" lines), the later entity's values are written.
std::vector<std::string> rewrite_lines(const std::vector<std::string>& lines,
                                       const std::vector<LineEntity>& entities,
                                       const std::vector<Segment>& segments);

}  // namespace mirtak
