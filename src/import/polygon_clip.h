#pragma once

#include <vector>

#include "import/board_sink.h"
#include "import/geometry.h"

namespace mirtak {

// Closed contours in millimetres. A shape made here has its outer contours counter-clockwise and
// its holes clockwise, none crossing another, so that any number of shapes laid over one another
// cover the union of them (the non-zero rule).
using Contour = std::vector<Point>;
using Contours = std::vector<Contour>;

struct Segment {
    Point from;
    Point to;
};

// The area inside `contour` by the even-odd rule, as a shape: a region that goes round its holes
// through cuts, as board programs write them, comes out as an outline with holes.
Contours shape_of(const Contour& contour);

// `parts` in their order, each dark one added, each clear one taken away, shifted by `shift`.
Contours shape_of(const std::vector<ShapePart>& parts, Point shift);

// `subject` less every one of `clips` (shapes both).
Contours difference(const Contours& subject, const Contours& clips);

// `shape` grown by `delta` (shrunk when negative), its corners rounded where it grows, arcs
// within `tolerance`.
Contours offset(const Contours& shape, double delta, double tolerance);

// Everything within `radius` of the straight segment from `from` to `to` (a disc when they are
// one point): what a round aperture covers on a stroke or a flash.
Contours swept_disc(Point from, Point to, double radius, double tolerance);

// The pieces of `segments` that lie outside `shape`.
std::vector<Segment> outside(const std::vector<Segment>& segments, const Contours& shape);

// Whether `p` lies inside `shape`.
bool covers(const Contours& shape, Point p);

// The area a shape covers: outer contours count, holes take away.
double area_of(const Contours& shape);
// The signed area of one contour: above 0 counter-clockwise.
double area_of(const Contour& contour);

// The area `shape` covers grown by `radius`, worked out from its area, its perimeter and its
// corners, without growing it: exact for a shape no two parts of which come within twice the
// radius of each other, as a shape shrunk by the radius is.
double grown_area(const Contours& shape, double radius);

// Whether `contour` is convex, in either direction.
bool is_convex(const Contour& contour);

}  // namespace mirtak
