#include "job_readers/gcode_arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace mirtak {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Points closer than this in the plane are one point: far below any machine's step.
constexpr double kSamePoint = 1e-6;

bool beyond_tolerance(double difference, double radius) {
    return difference > kArcRadiusTolerance && difference > kArcRadiusRelativeTolerance * radius;
}

}  // namespace

ArcFault arc_about_centre(GcodeArc& arc) {
    const PlanePoint s = to_plane(arc.from, arc.plane);
    const PlanePoint e = to_plane(arc.to, arc.plane);
    const PlanePoint c = to_plane(arc.centre, arc.plane);
    const double start_a = s.a - c.a;
    const double start_b = s.b - c.b;
    const double end_a = e.a - c.a;
    const double end_b = e.b - c.b;
    // No coordinate comes near the square root of a double's range: the plain root will do.
    arc.radius = std::sqrt(start_a * start_a + start_b * start_b);
    arc.end_radius = std::sqrt(end_a * end_a + end_b * end_b);
    if (arc.radius < kSamePoint) {
        return ArcFault::zero_radius;
    }
    if (beyond_tolerance(std::fabs(arc.end_radius - arc.radius), arc.radius)) {
        return ArcFault::radius_mismatch;
    }
    arc.centre = from_plane({c.a, c.b, s.n}, arc.plane);
    const double chord_a = e.a - s.a;
    const double chord_b = e.b - s.b;
    if (chord_a * chord_a + chord_b * chord_b < kSamePoint * kSamePoint) {
        arc.sweep = kTwoPi;
        return ArcFault::none;
    }
    // The turn from the start to the end, counterclockwise, in (−π, π]; the sweep is that turn in
    // the arc's own direction, in (0, 2π].
    const double turn =
        std::atan2(start_a * end_b - start_b * end_a, start_a * end_a + start_b * end_b);
    arc.sweep = arc.clockwise ? -turn : turn;
    if (arc.sweep <= 0) {
        arc.sweep += kTwoPi;
    }
    return ArcFault::none;
}

ArcFault arc_of_radius(GcodeArc& arc, double r) {
    const PlanePoint s = to_plane(arc.from, arc.plane);
    const PlanePoint e = to_plane(arc.to, arc.plane);
    const double radius = std::fabs(r);
    if (radius < kSamePoint) {
        return ArcFault::zero_radius;
    }
    const double chord = std::sqrt((e.a - s.a) * (e.a - s.a) + (e.b - s.b) * (e.b - s.b));
    if (chord < kSamePoint) {
        return ArcFault::full_circle_by_radius;
    }
    const double half = chord / 2;
    if (half > radius && beyond_tolerance(half - radius, radius)) {
        return ArcFault::radius_too_small;
    }
    // From the chord's middle to the centre, along the chord's left normal for a counterclockwise
    // arc of at most half a circle; the other side for a clockwise one, and for a negative R.
    const double height = half < radius ? std::sqrt(radius * radius - half * half) : 0.0;
    const double side = (arc.clockwise ? -1.0 : 1.0) * (r < 0 ? -1.0 : 1.0);
    const double ua = (e.a - s.a) / chord;
    const double ub = (e.b - s.b) / chord;
    arc.centre = from_plane(
        {(s.a + e.a) / 2 - side * height * ub, (s.b + e.b) / 2 + side * height * ua, s.n},
        arc.plane);
    return arc_about_centre(arc);
}

GcodePoint arc_point(const GcodeArc& arc, double t) {
    if (t >= 1) {
        return arc.to;
    }
    const PlanePoint s = to_plane(arc.from, arc.plane);
    const PlanePoint e = to_plane(arc.to, arc.plane);
    const PlanePoint c = to_plane(arc.centre, arc.plane);
    const double start = std::atan2(s.b - c.b, s.a - c.a);
    const double angle = start + (arc.clockwise ? -t : t) * arc.sweep;
    const double radius = arc.radius + t * (arc.end_radius - arc.radius);
    return from_plane(
        {c.a + radius * std::cos(angle), c.b + radius * std::sin(angle), s.n + t * (e.n - s.n)},
        arc.plane);
}

std::size_t arc_chord_count(const GcodeArc& arc, double chord_error) {
    if (!(chord_error > 0)) {
        throw std::invalid_argument("chord error must be positive");
    }
    // A chord over the angle θ strays r (1 − cos θ/2) from its arc; no chord spans more than half
    // a circle, so that a circle smaller than the error still keeps its extent.
    const double radius = std::max(arc.radius, arc.end_radius);
    const double cosine = 1 - chord_error / radius;
    const double step =
        cosine > -1 ? std::min(std::numbers::pi, 2 * std::acos(cosine)) : std::numbers::pi;
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(arc.sweep / step - 1e-9)));
}

}  // namespace mirtak
