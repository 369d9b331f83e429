/*
 * Plane geometry for the importer: growing boxes, affine transforms, the convex hull and the
 * cutting of arcs into chords. Transforms compose from right to left, the inner one acting first.
 * arc_chords takes its number of chords from chord_count, which applies the tolerance and refuses
 * an arc that needs too many.
 */
#include "import/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {

void Bounds::add(Point p, double radius) {
    min_x = std::min(min_x, p.x - radius);
    min_y = std::min(min_y, p.y - radius);
    max_x = std::max(max_x, p.x + radius);
    max_y = std::max(max_y, p.y + radius);
}

void Bounds::add_box(const Bounds& other) {
    // An empty box holds infinities the wrong way round; adding its corners would stretch this one
    // to infinity.
    if (!other.empty()) {
        add({other.min_x, other.min_y});
        add({other.max_x, other.max_y});
    }
}

Affine Affine::after(const Affine& in) const {
    // The matrix product with `in` applied first: translation(10, 0).after(a quarter turn) takes
    // (1, 0) to (0, 1) and then to (10, 1).
    return {a * in.a + b * in.c, a * in.b + b * in.d,     c * in.a + d * in.c,
            c * in.b + d * in.d, a * in.e + b * in.f + e, c * in.e + d * in.f + f};
}

double Affine::largest_scale() const {
    // The largest singular value of the 2×2 part.
    const double s = a * a + b * b + c * c + d * d;
    const double det = determinant();
    // The squared singular values have the sum s and the product det², so the larger is a root of
    // a quadratic. Scaling by 3 and 2 gives s = 13, det = 6 and (13 + 5) / 2 = 9, hence 3. The max
    // keeps rounding from putting a negative number under the root when both are equal.
    return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

bool Affine::keeps_circles() const {
    const double scale = std::hypot(a, c);
    const double eps = 1e-9 * std::max(1.0, scale);
    const bool rotation = std::fabs(a - d) < eps && std::fabs(b + c) < eps;
    const bool mirrored = std::fabs(a + d) < eps && std::fabs(b - c) < eps;
    // The all-zero matrix would pass both comparisons, so the scale is tested too.
    return scale > 0 && (rotation || mirrored);
}

Affine Affine::rotation(double radians) {
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    return {cs, -sn, sn, cs, 0, 0};
}

std::vector<Point> convex_hull(std::vector<Point> points) {
    std::sort(points.begin(), points.end(),
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto turns_left = [](Point o, Point a, Point b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x) > 0;
    };
    // The lower chain left to right, then the upper chain back.
    std::vector<Point> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = hull.size();
        for (const Point& p : points) {
            // A straight step counts as no left turn, which drops collinear points and duplicates:
            // of (0,0), (1,0), (2,0) the middle one goes.
            while (hull.size() >= base + 2 && !turns_left(hull[hull.size() - 2], hull.back(), p)) {
                hull.pop_back();
            }
            hull.push_back(p);
        }
        // A chain's last point is where the other chain starts, so it is left for that one.
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    return hull;
}

int chord_count(double radius, double sweep, double tolerance) {
    const double r = std::fabs(radius);
    const double s = std::fabs(sweep);
    if (r <= tolerance || s == 0) {
        return 1;
    }
    // A chord of angle θ strays r·(1 − cos(θ/2)) from its arc.
    const double step = 2 * std::acos(1 - tolerance / r);
    // Radius 1, tolerance 0.01 and a full circle give a step of about 0.283 and 22.2 steps, so 23
    // chords. The small deduction keeps rounding from adding a chord to an exact quotient.
    const double n = std::ceil(s / step - 1e-9);
    // Written as a negation so that NaN is refused as well, before the cast to int.
    if (!(n <= static_cast<double>(kMostPoints))) {
        char text[160];
        const double degrees = s * 180 / std::numbers::pi;
        if (std::isfinite(r) && std::isfinite(s)) {
            std::snprintf(text, sizeof text, "дуге радиуса %g мм на %g° нужно больше %zu хорд", r,
                          degrees, kMostPoints);
        } else {
            std::snprintf(text, sizeof text, "дуга радиуса %g мм на %g° — не число", r, degrees);
        }
        throw ImportError(text);
    }
    return std::max(1, static_cast<int>(n));
}

std::vector<Point> arc_chords(Point centre, double radius, double start_angle, double sweep,
                              double tolerance) {
    const int n = chord_count(radius, sweep, tolerance);
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const double t = start_angle + sweep * i / n;
        points.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
    }
    return points;
}

}  // namespace mirtak
