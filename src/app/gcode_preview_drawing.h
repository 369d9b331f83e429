#pragma once

#include <filesystem>

#include "app/canvas.h"
#include "job_readers/gcode_interpreter.h"

namespace mirtak {

// Draws the G-code program at `path` on the canvas's picture, as the job would run it from
// `options`, seen from above: the silver grid every 10 mm from the picture's lower-left corner,
// the work table (0, 0 to `table_x`, `table_y` mm, black) and the origin cross (blue), then every
// feed in red (arcs in chords no farther than half a pixel from the arc) and every rapid in grey.
// The picture fits the table and the program's moves together, its lower-left corner at the
// lower-left of both, with a 10 mm margin at the top and the right, Y up. The program is read
// twice: once for how far its moves reach, once to draw. A line the system does not take ends
// the drawing there with GcodeError, what comes before it drawn.
void draw_gcode_preview(Canvas& canvas, const std::filesystem::path& path,
                        const GcodeOptions& options, double table_x, double table_y);

}  // namespace mirtak
