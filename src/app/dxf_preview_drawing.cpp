#include "app/dxf_preview_drawing.h"

#include <algorithm>
#include <cmath>

#include "app/drawing_colours.h"
#include "app/preview_grid.h"
#include "job_readers/dxf_reader.h"

namespace mirtak {

namespace {

// The preview's own approximation of pi for the angles of arcs; the arc ends depend on it.
constexpr long double kPreviewPi = 3.14L;
// The margin at the top and right, in mm.
constexpr double kMargin = 10;
constexpr double kDegreesPerTurn = 360;
// A pixel far outside any picture: where a wild value is held instead of overflowing.
constexpr long double kFarPixel = 1e6L;
// The radius in pixels of the small circle that marks a POINT, a hole of the drilling job.
constexpr int kHoleRadius = 3;
constexpr DxfCodeSet kHoleCodes = dxf_code_bit(DxfCode::x1) | dxf_code_bit(DxfCode::y1);

long double held(long double v) {
    return std::isnan(v) ? 0 : std::clamp(v, -kFarPixel, kFarPixel);
}

double fit(int pixels, double span) {
    return span != 0 ? pixels / (span + kMargin) : DxfPreviewMap::kNoSpanScale;
}

void travel_to(Canvas& canvas, const CheckBox& travel, QPoint point) {
    if (travel.checked()) {
        canvas.set_pen(RED, canvas.pen_width());
        canvas.line_to(point);
    } else {
        canvas.move_to(point);
    }
}

// The preview's reading with the holes: what the preview reads, and POINT entities.
DxfReadOptions with_holes(DxfReadOptions options) {
    options.codes[static_cast<std::size_t>(DxfEntityKind::point)] = kHoleCodes;
    return options;
}

// The drawing's box widened by its holes, so that a file of holes alone fits the picture too.
DxfExtents widened_by_holes(DxfExtents box, const std::filesystem::path& path) {
    read_dxf_file(path, with_holes({}), [&box](const DxfEntity& e) {
        box.min_x = std::min(box.min_x, e.x1);
        box.max_x = std::max(box.max_x, e.x1);
        box.min_y = std::min(box.min_y, e.y1);
        box.max_y = std::max(box.max_y, e.y1);
    });
    return box;
}

void draw_entity(Canvas& canvas, const DxfPreviewMap& map, const CheckBox& travel,
                 const DxfEntity& e) {
    if (e.kind == DxfEntityKind::point) {
        const QPoint hole = map.point(e.x1, e.y1);
        const QPoint right(hole.x() + kHoleRadius, hole.y());
        travel_to(canvas, travel, hole);
        canvas.set_pen(BLACK, canvas.pen_width());
        canvas.arc(hole - QPoint(kHoleRadius, kHoleRadius), hole + QPoint(kHoleRadius, kHoleRadius),
                   right, right);
        return;
    }
    if (e.kind == DxfEntityKind::line) {
        travel_to(canvas, travel, map.point(e.x1, e.y1));
        canvas.set_pen(BLACK, canvas.pen_width());
        canvas.line_to(map.point(e.x2, e.y2));
        return;
    }
    const long double cx = e.x1;
    const long double cy = e.y1;
    const long double r = e.radius;
    const long double a0 = e.start_angle * kPreviewPi / 180;
    const long double a1 = e.end_angle * kPreviewPi / 180;
    const QPoint start = map.point(cx + r * std::cos(a0), cy + r * std::sin(a0));
    const QPoint end = map.point(cx + r * std::cos(a1), cy + r * std::sin(a1));
    travel_to(canvas, travel, end);
    canvas.set_pen(BLACK, canvas.pen_width());
    // The sweep when both ends fall on one pixel: a short arc of a large circle stays short, and
    // only equal angles (a CIRCLE, or an ARC round to its start) make the whole circle.
    double sweep = std::fmod(e.end_angle - e.start_angle, kDegreesPerTurn);
    if (sweep < 0) {
        sweep += kDegreesPerTurn;
    }
    canvas.arc(map.point(cx - r, cy + r), map.point(cx + r, cy - r), start, end,
               sweep == 0 ? kDegreesPerTurn : sweep);
}

}  // namespace

DxfPreviewMap::DxfPreviewMap(const DxfExtents& extents, int width, int height)
    : extents_(extents), height_(height) {
    const double sy = fit(height, extents.max_y - extents.min_y);
    const double sx = fit(width, extents.max_x - extents.min_x);
    scale_ = sx > sy ? sy : sx;
}

int DxfPreviewMap::pixels(long double mm) const {
    return static_cast<int>(held(mm * scale_));
}

int DxfPreviewMap::row(int offset) const {
    return height_ - 1 - offset;
}

QPoint DxfPreviewMap::point(long double x, long double y) const {
    return {pixels(x - extents_.min_x), row(pixels(y - extents_.min_y))};
}

void draw_dxf_preview(Canvas& canvas, const std::filesystem::path& path, const CheckBox& travel) {
    const int width = canvas.picture().width();
    const int height = canvas.picture().height();
    const DxfExtents extents = widened_by_holes(dxf_extents(path), path);
    const DxfPreviewMap map(extents, width, height);
    const Canvas::PaintingSession painting(canvas);

    canvas.set_pen(BLUE, canvas.pen_width());
    canvas.move_to(map.point(-10, 0));
    canvas.line_to(map.point(10, 0));
    canvas.move_to(map.point(0, -10));
    canvas.line_to(map.point(0, 10));

    // The grid starts at the picture's corner, that is at the drawing's lower-left corner, not at
    // the drawing's origin.
    draw_preview_grid(canvas, map.row(0), [&map](int mm) { return map.pixels(mm); });

    // The first travel line starts at the left edge, this far from the top edge.
    const long double first_y = (static_cast<long double>(extents.max_y) + 5) * map.scale();
    canvas.move_to({0, static_cast<int>(std::nearbyint(held(first_y)))});
    read_dxf_file(
        path, with_holes(dxf_preview_options()),
        [&canvas, &map, &travel](const DxfEntity& e) { draw_entity(canvas, map, travel, e); });
}

}  // namespace mirtak
