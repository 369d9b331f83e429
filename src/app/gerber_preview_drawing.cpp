#include "app/gerber_preview_drawing.h"

#include <algorithm>
#include <cmath>

#include "app/drawing_colours.h"
#include "app/preview_grid.h"
#include "job_readers/aperture_table.h"

namespace mirtak {

namespace {

constexpr int kStrokeWidth = 2;
// The least radius of a flash's circle, in pixels, so that a pad of a board fitted small still
// shows.
constexpr double kLeastFlashRadius = 1;
// A hole's circle: radius in pixels, with the hole at its rightmost point.
constexpr double kHoleRadius = 2;
// A pixel far outside any picture: where a wild value is held instead of overflowing.
constexpr long double kFarPixel = 1e6L;

int pixel(long double v) {
    return static_cast<int>(
        std::nearbyint(std::isnan(v) ? 0 : std::clamp(v, -kFarPixel, kFarPixel)));
}

// The same for a value that is a double already, which the clamp and the rounding keep exactly,
// without the slow extended rounding: every point of a file goes through here.
int pixel(double v) {
    constexpr auto far = static_cast<double>(kFarPixel);
    return static_cast<int>(std::nearbyint(std::isnan(v) ? 0 : std::clamp(v, -far, far)));
}

void widen(GerberInterpreter& gbr) {
    if (gbr.gbr_x > gbr.gbr_max_x) {
        gbr.gbr_max_x = gbr.gbr_x;
    }
    if (gbr.gbr_y > gbr.gbr_max_y) {
        gbr.gbr_max_y = gbr.gbr_y;
    }
}

}  // namespace

QPoint GerberPreviewSink::at(double x, double y) const {
    return {pixel(x), canvas_.picture().height() - pixel(y)};
}

void GerberPreviewSink::select_aperture(GerberInterpreter&, int) {}

void GerberPreviewSink::stroke(GerberInterpreter& gbr) {
    if (draws_) {
        canvas_.set_pen(BLUE, kStrokeWidth);
        canvas_.line_to(at(gbr.gbr_x, gbr.gbr_y));
    }
    widen(gbr);
}

void GerberPreviewSink::circle(GerberInterpreter& gbr) {
    const double x = gbr.gbr_x;
    const double y = gbr.gbr_y;
    const double i = gbr.gbr_i;
    if (draws_) {
        canvas_.set_pen(RED, canvas_.pen_width());
        const QPoint same = at(x, y);
        canvas_.arc(at(x - 2 * i, y - i), at(x, y + i), same, same);
    }
    // The test is on the circle's reach, but the widening takes twice the radius.
    if (x + i > gbr.gbr_max_x) {
        gbr.gbr_max_x = x + 2 * i;
    }
    if (y + i > gbr.gbr_max_y) {
        gbr.gbr_max_y = y + 2 * i;
    }
}

void GerberPreviewSink::move(GerberInterpreter& gbr) {
    if (draws_ && travel_.checked()) {
        canvas_.set_pen(SILVER, 1);
        canvas_.line_to(at(gbr.gbr_x, gbr.gbr_y));
    } else if (draws_) {
        canvas_.move_to(at(gbr.gbr_x, gbr.gbr_y));
    }
    widen(gbr);
}

void GerberPreviewSink::flash(GerberInterpreter& gbr, const ApertureEntry& aperture) {
    const double x = gbr.gbr_x;
    const double y = gbr.gbr_y;
    // The pad at the scale of the strokes: its radius in mm times the pixels per mm.
    const double r = std::max(aperture.diameter() / 2 * gbr.gbr_scale, kLeastFlashRadius);
    if (draws_) {
        canvas_.set_pen(RED, 1);
        const QPoint same = at(x + r, y);
        canvas_.arc(at(x - r, y - r), at(x + r, y + r), same, same);
    }
    // The whole pad is fitted, not only its centre.
    gbr.gbr_max_x = std::max(gbr.gbr_max_x, x + r);
    gbr.gbr_max_y = std::max(gbr.gbr_max_y, y + r);
}

void GerberPreviewSink::hole(GerberInterpreter& gbr) {
    const double x = gbr.gbr_x;
    const double y = gbr.gbr_y;
    widen(gbr);
    if (!draws_) {
        return;
    }
    if (travel_.checked()) {
        canvas_.set_pen(GREY, canvas_.pen_width());
        canvas_.line_to(at(x, y));
    }
    canvas_.set_pen(RED, canvas_.pen_width());
    const QPoint same = at(x, y);
    canvas_.arc(at(x - 2 * kHoleRadius, y - kHoleRadius), at(x, y + kHoleRadius), same, same);
}

void draw_gerber_grid(Canvas& canvas, double scale) {
    draw_preview_grid(canvas, canvas.picture().height(),
                      [scale](int mm) { return pixel(static_cast<long double>(mm) * scale); });
}

}  // namespace mirtak
