/*
 * Computes the boxes round filled shapes from their dark contours, once per pad shape, so that a
 * flash only shifts a ready box.
 */
#include "import/board_sink.h"

#include <utility>

namespace mirtak {

// box is computed from the member parts, already filled because it is declared first; the members
// must keep that order.
PadShape::PadShape(std::vector<ShapePart> pad_parts)
    : parts(std::move(pad_parts)), box(bounds_of(parts)) {}

Bounds bounds_of(const std::vector<ShapePart>& parts) {
    Bounds box;
    for (const ShapePart& part : parts) {
        if (part.dark) {
            for (const Point& p : part.contour) {
                box.add(p);
            }
        }
    }
    return box;
}

Bounds bounds_of(const Area& area) {
    if (area.pad) {
        // A pad without dark parts has no box to shift and stays empty.
        return area.pad->box.empty() ? Bounds{} : area.pad->box.shifted(area.at);
    }
    return bounds_of(area.parts);
}

}  // namespace mirtak
