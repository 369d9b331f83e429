#pragma once

#include <cstddef>

#include "job_readers/gcode_moves.h"

namespace mirtak {

// How far a chord of a flattened arc may stray from the arc, mm, unless the caller says otherwise.
constexpr double kDefaultChordError = 0.01;

// An arc's end may lie off its circle by the rounding of the file's numbers, not by more: an end
// radius that differs from the start radius by more than 0.05 mm and also by more than 0.1 % of
// the radius means the file is wrong, and the arc is refused rather than guessed at.
constexpr double kArcRadiusTolerance = 0.05;
constexpr double kArcRadiusRelativeTolerance = 0.001;

// A point in the coordinates of a plane: its first, second and third axis (for G18: Z, X, Y).
struct PlanePoint {
    double a = 0;
    double b = 0;
    double n = 0;
};
inline PlanePoint to_plane(const GcodePoint& p, GcodePlane plane) {
    switch (plane) {
        case GcodePlane::zx:
            return {p.z, p.x, p.y};
        case GcodePlane::yz:
            return {p.y, p.z, p.x};
        case GcodePlane::xy:
            break;
    }
    return {p.x, p.y, p.z};
}
inline GcodePoint from_plane(const PlanePoint& p, GcodePlane plane) {
    switch (plane) {
        case GcodePlane::zx:
            return {p.b, p.n, p.a};
        case GcodePlane::yz:
            return {p.n, p.a, p.b};
        case GcodePlane::xy:
            break;
    }
    return {p.a, p.b, p.n};
}

// Why an arc cannot be made from what a line gives.
enum class ArcFault {
    none,
    zero_radius,            // the centre is the start point, or R is 0
    radius_mismatch,        // the end lies off the circle beyond the tolerance
    radius_too_small,       // R is less than half the distance from the start to the end
    full_circle_by_radius,  // R with the end on the start: no centre follows
};

// Completes `arc`, whose from, to, centre, plane and clockwise are set: its radius, end radius and
// sweep. An end on the start (within a millionth of a millimetre in the plane) makes a full
// circle; the end is kept as given, never moved onto the circle.
ArcFault arc_about_centre(GcodeArc& arc);

// Completes `arc`, whose from, to, plane and clockwise are set, from the radius of an R word: the
// centre on the side that makes the arc at most half a circle for a positive R and more than half
// for a negative one. An R short of half the chord within the tolerance puts the centre midway.
ArcFault arc_of_radius(GcodeArc& arc, double r);

// The point a fraction t (0 to 1) of the way along the arc's sweep: radius and third axis moved
// along in proportion; t = 1 gives `to` exactly.
GcodePoint arc_point(const GcodeArc& arc, double t);

// How many chords of equal angle keep every chord within `chord_error` of the arc (at least one).
std::size_t arc_chord_count(const GcodeArc& arc, double chord_error = kDefaultChordError);

// Flattens the arc into arc_chord_count chords: `on_point` gets each chord's end in turn, the
// last being `to` exactly (the start, `from`, is not given).
template <typename OnPoint>
void flatten_arc(const GcodeArc& arc, OnPoint&& on_point, double chord_error = kDefaultChordError) {
    const std::size_t count = arc_chord_count(arc, chord_error);
    for (std::size_t k = 1; k < count; ++k) {
        on_point(arc_point(arc, static_cast<double>(k) / static_cast<double>(count)));
    }
    on_point(arc.to);
}

}  // namespace mirtak
