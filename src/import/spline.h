#pragma once

#include <vector>

#include "import/geometry.h"
#include "import/space_transform.h"

namespace mirtak {

// A DXF spline in the space of its entity: a NURBS curve by its control points, weights and knots,
// or a curve through its fit points when the drawing gave no control points, with the directions
// it leaves its first and reaches its last fit point where the drawing gives them (codes 12 and
// 13; zero where it does not).
struct Spline {
    int degree = 3;
    std::vector<Vector3> control;
    std::vector<double> weights;
    std::vector<double> knots;
    std::vector<Vector3> fit;
    Vector3 start_tangent;
    Vector3 end_tangent;
};

// Throws ImportError when the spline cannot be drawn (too few points, knots that do not match or
// decrease, numbers that are none or lie beyond kFarthestRead).
void check_spline(const Spline& s);

// The spline by its control points. A spline given by fit points alone becomes the curve CAD
// programs compute through them: the cubic B-spline that interpolates them at their chord-length
// parameters, leaving and reaching its ends along the given tangents, and where a tangent is not
// given, without bending at that end (a natural end).
Spline by_control_points(const Spline& s);

// Points along a spline by its control points, seen from above (their x and y), the chords between
// them within `tolerance` of the curve, into `points` (what it held is replaced: one vector serves
// every spline of a drawing). Throws ImportError when that takes more than kMostPoints.
void flatten_spline(const Spline& s, double tolerance, std::vector<Point>& points);

}  // namespace mirtak
