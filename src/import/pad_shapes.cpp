/*
 * Gathers dark pads as circles or outlines and answers whether a point lies on one, using a grid
 * of square cells so that a query tests few shapes. flash() and area() turn what the reader
 * reports into shapes, and add() files each by the cells its box meets, or in large_ when that is
 * impractical. contains() tries large_ first, then the single cell under the point. Both lists
 * hold indices into shapes_, which only grows, so the indices stay valid.
 */
#include "import/pad_shapes.h"

#include <cmath>

namespace mirtak {
namespace {

// The side of a cell of the index, mm: about a pad's size.
constexpr double kCell = 1.0;
// A pad whose box covers more cells than this is looked at for every point.
constexpr double kMostCells = 4096;
// Cells are counted within ±2^31 on each axis; a pad beyond that is one of the large ones.
constexpr double kFarthestCell = 2147483647.0;

// x fills the high half and y the low one. The cast to 32 bits stops a negative y from spilling
// its sign into x: cell (1, -1) gives 0x1FFFFFFFF.
std::int64_t cell_key(std::int64_t cx, std::int64_t cy) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(cx) << 32 ^
                                     static_cast<std::uint32_t>(cy));
}

}  // namespace

void PadShapes::flash(Point at, double diameter) {
    if (diameter > 0 && !clear_) {
        // The outline stays empty, which is how inside() knows a round pad.
        Shape s;
        s.centre = at;
        s.radius = diameter / 2;
        s.box.add(at, s.radius);
        add(std::move(s));
    }
}

void PadShapes::area(const Area& area) {
    if (!area.pad || clear_) {
        return;
    }
    for (const ShapePart& part : area.pad->parts) {
        // Clear parts are not subtracted, so a point in an opening they cut still counts as on the
        // dark outline around it.
        if (!part.dark || part.contour.size() < 3) {
            continue;
        }
        Shape s;
        s.centre = area.at;
        for (const Point& p : part.contour) {
            s.outline.push_back({area.at.x + p.x, area.at.y + p.y});
            s.box.add(s.outline.back());
        }
        add(std::move(s));
    }
}

void PadShapes::add(Shape shape) {
    const auto index = static_cast<std::uint32_t>(shapes_.size());
    // A box from 0.2 to 1.3 in x and -0.4 to 0.4 in y covers columns 0 to 1 and rows -1 to 0, four
    // cells.
    const double x0 = std::floor(shape.box.min_x / kCell);
    const double y0 = std::floor(shape.box.min_y / kCell);
    const double x1 = std::floor(shape.box.max_x / kCell);
    const double y1 = std::floor(shape.box.max_y / kCell);
    shapes_.push_back(std::move(shape));
    // Checked while still doubles, because converting a value out of range to an integer is
    // undefined; NaN fails the test too.
    const bool near = std::fabs(x0) < kFarthestCell && std::fabs(y0) < kFarthestCell &&
                      std::fabs(x1) < kFarthestCell && std::fabs(y1) < kFarthestCell;
    if (!near || (x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
        large_.push_back(index);
        return;
    }
    for (auto cx = static_cast<std::int64_t>(x0); cx <= static_cast<std::int64_t>(x1); ++cx) {
        for (auto cy = static_cast<std::int64_t>(y0); cy <= static_cast<std::int64_t>(y1); ++cy) {
            cells_[cell_key(cx, cy)].push_back(index);
        }
    }
}

bool PadShapes::inside(const Shape& s, Point p) const {
    if (p.x < s.box.min_x || p.x > s.box.max_x || p.y < s.box.min_y || p.y > s.box.max_y) {
        return false;
    }
    if (s.outline.empty()) {
        return std::hypot(p.x - s.centre.x, p.y - s.centre.y) <= s.radius;
    }
    // Even-odd: a ray to the right crosses the outline an odd number of times from inside.
    bool in = false;
    const std::vector<Point>& o = s.outline;
    // j trails k by one and starts at the last point, so the closing edge is tested as well.
    for (std::size_t k = 0, j = o.size() - 1; k < o.size(); j = k++) {
        // Comparing both ends the same way counts a shared corner once and skips level edges, so
        // the division is never by zero.
        if ((o[k].y > p.y) != (o[j].y > p.y) &&
            p.x < (o[j].x - o[k].x) * (p.y - o[k].y) / (o[j].y - o[k].y) + o[k].x) {
            in = !in;
        }
    }
    return in;
}

bool PadShapes::contains(Point p) const {
    for (const std::uint32_t k : large_) {
        if (inside(shapes_[k], p)) {
            return true;
        }
    }
    const double cx = std::floor(p.x / kCell);
    const double cy = std::floor(p.y / kCell);
    // Shapes reaching this far are all in large_, already tried above.
    if (!(std::fabs(cx) < kFarthestCell && std::fabs(cy) < kFarthestCell)) {
        return false;
    }
    const auto it =
        cells_.find(cell_key(static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy)));
    if (it == cells_.end()) {
        return false;
    }
    for (const std::uint32_t k : it->second) {
        if (inside(shapes_[k], p)) {
            return true;
        }
    }
    return false;
}

}  // namespace mirtak
