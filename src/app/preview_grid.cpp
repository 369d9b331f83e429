/*
 * Draws a preview's background grid, one horizontal and one vertical line per step, in the pen's
 * current width.
 */
#include "app/preview_grid.h"

#include "app/drawing_colours.h"

namespace mirtak {

namespace {

constexpr int kGridStep = 10;
constexpr int kGridLast = 490;
constexpr int kGridReach = 500;

}  // namespace

void draw_preview_grid(Canvas& canvas, int zero_row, const std::function<int(int mm)>& pixels) {
    const int below = canvas.picture().height();
    const int reach = pixels(kGridReach);
    canvas.set_pen(SILVER, canvas.pen_width());
    for (int k = 0; k <= kGridLast; k += kGridStep) {
        // Each offset is converted from its full length in mm, so rounding does not add up from
        // line to line.
        const int offset = pixels(k);
        canvas.move_to({0, zero_row - offset});
        canvas.line_to({reach, zero_row - offset});
        canvas.move_to({offset, below});
        canvas.line_to({offset, zero_row - reach});
    }
}

}  // namespace mirtak
