#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/optimiser_segment.h"

namespace mirtak {

// The segments of the LINE entities of a DXF text, in file order. A line ends at a line feed, and
// a carriage return right before it is not part of the line. A line reading exactly "LINE" starts
// an entity unless it lies inside the entity being walked (a layer named LINE, say), so every
// entity is counted once. The walk begins at the next line, which is only tested for "  0"; every
// line after it, value lines included, is tested for "  0", which ends the entity, and for the
// four short-spelled codes " 10", " 20", " 11", " 21", whose following line becomes that
// coordinate's text without being skipped. The last text of each coordinate counts; a coordinate
// with none converts the empty text and so throws ConversionError. One pass over the text.
std::vector<Segment> read_segments(std::string_view text);

// The text with CR LF line ends and the k-th entity (counted as read_segments counts) carrying
// the k-th segment. Within an entity a code line is kept, and the line after it is replaced by
// that coordinate in the shortest general form with '.' as the decimal point and passed over, so
// the line after that is tested afresh; the "  0" that ends the entity stays even where a code
// stood right before it. Every other line is kept as it was. While the new text is written,
// `passed` is told now and then the offset in `text` before which nothing will be read again.
std::string rewrite_text(std::string_view text, const std::vector<Segment>& segments,
                         const std::function<void(std::size_t)>& passed = {});

}  // namespace mirtak
