#pragma once

#include <string>
#include <vector>

#include "import/board_sink.h"
#include "import/dropped.h"
#include "import/geometry.h"

namespace mirtak {

// One aperture macro: its primitive and variable blocks as the file wrote them, evaluated anew
// for each aperture that uses it, since the blocks are expressions of the aperture's modifiers.
struct ApertureMacro {
    std::vector<std::string> blocks;
    long line = 0;  // of its definition, for the messages of its flashes
};

// The primitives of a macro aperture with `modifiers` in their order, as closed outlines in the
// file's units round the flash point: dark where the primitive's exposure is on, taking away what
// came before where it is off; circles and arcs within `tolerance`, a thermal as its four pieces
// of ring. The moiré, which has no outline, is counted in `dropped`. Throws ImportError on a
// malformed expression.
std::vector<ShapePart> macro_parts(const ApertureMacro& macro, const std::vector<double>& modifiers,
                                   double tolerance, Dropped& dropped);

// The four pieces of a thermal of `outer` and `inner` diameter round `centre`, with gaps `gap`
// wide along the axes, all turned by `rotation` degrees round 0,0; none when the gaps leave
// nothing.
std::vector<std::vector<Point>> thermal_pieces(Point centre, double outer, double inner, double gap,
                                               double rotation, double tolerance);

// The outline of a regular polygon or a circle (vertices 0: as many as the tolerance needs)
// of `diameter` round `centre`, its first vertex at `rotation` degrees.
std::vector<Point> polygon_outline(Point centre, double diameter, int vertices, double rotation,
                                   double tolerance);

// The outline of a `width` × `height` rectangle round `centre`, with rounded ends of radius
// min(width, height) / 2 when `obround`.
std::vector<Point> rectangle_outline(Point centre, double width, double height, bool obround,
                                     double tolerance);

}  // namespace mirtak
