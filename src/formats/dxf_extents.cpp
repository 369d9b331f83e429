/*
 * Reduces a drawing to its bounding box: read_dxf hands over the entities one by one, and the
 * callback widens a single box around them. The stream and path overloads only wrap their input in
 * a LineReader for the first one.
 */
#include "formats/dxf_extents.h"

#include <algorithm>

#include "formats/dxf_reader.h"

namespace mirtak {

namespace {

void widen(DxfExtents& box, bool& seen, double x_low, double x_high, double y_low, double y_high) {
    // The first entity replaces the box outright; otherwise its initial values would count as
    // drawn points.
    if (!seen) {
        box = {x_low, x_high, y_low, y_high};
        seen = true;
        return;
    }
    box.min_x = std::min(box.min_x, x_low);
    box.max_x = std::max(box.max_x, x_high);
    box.min_y = std::min(box.min_y, y_low);
    box.max_y = std::max(box.max_y, y_high);
}

}  // namespace

DxfExtents dxf_extents(LineReader& lines) {
    DxfExtents box;
    bool seen = false;
    read_dxf(lines, dxf_extents_options(), [&](const DxfEntity& e) {
        if (e.kind == DxfEntityKind::line) {
            widen(box, seen, std::min(e.x1, e.x2), std::max(e.x1, e.x2), std::min(e.y1, e.y2),
                  std::max(e.y1, e.y2));
        } else {
            // Centre 10 and radius 3 span 7 to 13.
            widen(box, seen, e.x1 - e.radius, e.x1 + e.radius, e.y1 - e.radius, e.y1 + e.radius);
        }
    });
    return box;
}

DxfExtents dxf_extents(std::istream& in) {
    StreamSource source(in);
    LineReader lines(source);
    return dxf_extents(lines);
}

DxfExtents dxf_extents(const std::filesystem::path& path) {
    JobFileLines file(path);
    return dxf_extents(file.lines());
}

}  // namespace mirtak
