#pragma once

#include <istream>

#include "import/drawing_sink.h"
#include "import/dropped.h"

namespace mirtak {

// Reads a DXF drawing, text or binary, through the system's DXF library and hands the model space
// to `sink` as LINE, ARC, CIRCLE and POINT in millimetres ($INSUNITS), in drawing order, seen from
// above: polylines with their bulges as lines and arcs, splines and ellipses as lines within
// `tolerance`, block references expanded with their transform (nested, with arrays), each entity
// placed by its object coordinate system. Block definitions and paper space are drawn only where
// the model space places them; entities without such a form (text, hatch, dimension, image,
// solids, meshes, kinds the library does not know, lines of no length) are counted in `dropped`
// by kind, and so is what lay in a plane tilted against XY and is drawn as its projection.
// Throws ImportError naming the element.
void read_drawing(std::istream& in, double tolerance, DrawingSink& sink, Dropped& dropped);

// Whether the plotting and drilling jobs read `in` as it is meant: group codes right-aligned in
// three places, millimetres or no units stated, no polylines, splines, ellipses or block
// references among the entities and nothing drawn inside the block definitions.
bool drawing_in_job_dialect(std::istream& in);

}  // namespace mirtak
