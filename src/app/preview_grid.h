#pragma once

#include <functional>

#include "app/canvas.h"

namespace mirtak {

// The previews' silver grid from the picture's lower-left corner: a line every 10 mm from 0 to
// 490 mm each way, each 500 mm long. `pixels` turns a length in mm into pixels at the preview's
// scale and rounding; `zero_row` is the row of 0 mm. The vertical lines start on the row below
// the picture.
void draw_preview_grid(Canvas& canvas, int zero_row, const std::function<int(int mm)>& pixels);

}  // namespace mirtak
