#pragma once

#include <limits>
#include <vector>

namespace mirtak {

struct Point {
    double x = 0;
    double y = 0;
};

// The smallest box round everything added; empty until the first point.
struct Bounds {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();

    bool empty() const { return min_x > max_x; }
    void add(Point p, double radius = 0);
    void add_box(const Bounds& other);
    Bounds shifted(Point by) const {
        return {min_x + by.x, min_y + by.y, max_x + by.x, max_y + by.y};
    }
};

// x' = a x + b y + e, y' = c x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point apply(Point p) const { return {a * p.x + b * p.y + e, c * p.x + d * p.y + f}; }
    // This transform after `inner`.
    Affine after(const Affine& inner) const;
    double determinant() const { return a * d - b * c; }
    // The largest factor by which the transform stretches a length.
    double largest_scale() const;
    // A rotation with a uniform scale, mirrored or not: circles stay circles.
    bool keeps_circles() const;

    static Affine translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotation(double radians);
};

// The convex hull of `points`, counter-clockwise, without collinear points.
std::vector<Point> convex_hull(std::vector<Point> points);

// How many equal chords follow an arc of `radius` through `sweep` radians within `tolerance`.
// Throws ImportError when that is more than kMostPoints, or the arc is not a number.
int chord_count(double radius, double sweep, double tolerance);

// The ends of the chords that follow the arc round `centre` from `start_angle` through `sweep`
// radians (counter-clockwise when positive), within `tolerance` of it; the start point itself is
// not included, the last point is the arc's exact end.
std::vector<Point> arc_chords(Point centre, double radius, double start_angle, double sweep,
                              double tolerance);

}  // namespace mirtak
