#pragma once

#include <vector>

#include "import/geometry.h"

namespace mirtak {

// A DXF spline: a NURBS curve by its control points, weights and knots, or a curve through its
// fit points when the drawing gave no control points.
struct Spline {
    int degree = 3;
    std::vector<Point> control;
    std::vector<double> weights;
    std::vector<double> knots;
    std::vector<Point> fit;
};

// Throws ImportError when the spline cannot be drawn (too few points, knots that do not match,
// decrease or are no numbers).
void check_spline(const Spline& s);

// Points along the spline, the chords between them within `tolerance` of the curve. Throws
// ImportError when that takes more than kMostPoints.
std::vector<Point> flatten_spline(const Spline& s, double tolerance);

}  // namespace mirtak
