#pragma once

#include <string>
#include <vector>

#include "import/dropped.h"
#include "import/geometry.h"

namespace mirtak {

// One aperture macro: its primitive and variable blocks as the file wrote them, evaluated anew
// for each aperture that uses it, since the blocks are expressions of the aperture's modifiers.
struct ApertureMacro {
    std::vector<std::string> blocks;
    long line = 0;  // of its definition, for the messages of its flashes
};

// The closed outlines a macro aperture with `modifiers` exposes, in the file's units round the
// flash point: circles and polygons as polygons within `tolerance`. Primitives that take
// material away (exposure off) and the primitives without an outline (moiré, thermal) are
// counted in `dropped`. Throws ImportError on a malformed expression.
std::vector<std::vector<Point>> macro_outlines(const ApertureMacro& macro,
                                               const std::vector<double>& modifiers,
                                               double tolerance, Dropped& dropped);

// The outline of a regular polygon or a circle (vertices 0: as many as the tolerance needs)
// of `diameter` round `centre`, its first vertex at `rotation` degrees.
std::vector<Point> polygon_outline(Point centre, double diameter, int vertices, double rotation,
                                   double tolerance);

// The outline of a `width` × `height` rectangle round `centre`, with rounded ends of radius
// min(width, height) / 2 when `obround`.
std::vector<Point> rectangle_outline(Point centre, double width, double height, bool obround,
                                     double tolerance);

}  // namespace mirtak
