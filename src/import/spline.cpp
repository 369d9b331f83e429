#include "import/spline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

constexpr int kDeepestSplit = 16;

// de Boor's evaluation of the rational curve at u.
Point nurbs_at(const Spline& s, double u) {
    const int p = s.degree;
    const int n = static_cast<int>(s.control.size());
    // The span of u: the last of the knots p .. n - 1 at or before it, found by halving, since
    // the knots do not decrease (check_spline) and a spline may have many.
    const auto first = s.knots.begin() + p + 1;
    const auto last = s.knots.begin() + n;
    const int k = static_cast<int>(std::upper_bound(first, last, u) - s.knots.begin()) - 1;
    struct H {
        double x, y, w;
    };
    std::vector<H> d(static_cast<std::size_t>(p + 1));
    for (int j = 0; j <= p; ++j) {
        const std::size_t i = static_cast<std::size_t>(j + k - p);
        const double w = s.weights.empty() ? 1 : s.weights[i];
        d[static_cast<std::size_t>(j)] = {s.control[i].x * w, s.control[i].y * w, w};
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double left = s.knots[static_cast<std::size_t>(j + k - p)];
            const double right = s.knots[static_cast<std::size_t>(j + 1 + k - r)];
            const double alpha = right == left ? 0 : (u - left) / (right - left);
            H& a = d[static_cast<std::size_t>(j)];
            const H& b = d[static_cast<std::size_t>(j - 1)];
            a = {(1 - alpha) * b.x + alpha * a.x, (1 - alpha) * b.y + alpha * a.y,
                 (1 - alpha) * b.w + alpha * a.w};
        }
    }
    const H& h = d[static_cast<std::size_t>(p)];
    return {h.x / h.w, h.y / h.w};
}

// A centripetal Catmull-Rom curve through the fit points, for splines given by fit points only.
Point through_fit_points(const std::vector<Point>& f, double u) {
    const std::size_t n = f.size();
    std::size_t i = std::min(static_cast<std::size_t>(u), n - 2);
    const double t = u - static_cast<double>(i);
    const Point p1 = f[i];
    const Point p2 = f[i + 1];
    const Point p0 = i > 0 ? f[i - 1] : Point{2 * p1.x - p2.x, 2 * p1.y - p2.y};
    const Point p3 = i + 2 < n ? f[i + 2] : Point{2 * p2.x - p1.x, 2 * p2.y - p1.y};
    const auto blend = [t](double a, double b, double c, double d) {
        return 0.5 * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t * t +
                      (-a + 3 * b - 3 * c + d) * t * t * t);
    };
    return {blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)};
}

[[noreturn]] void too_many_points() {
    throw ImportError("SPLINE: нужно больше " + std::to_string(kMostPoints) + " отрезков");
}

double distance_to_chord(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) {
        return std::hypot(p.x - a.x, p.y - a.y);
    }
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

}  // namespace

void check_spline(const Spline& s) {
    if (s.control.empty()) {
        if (s.fit.size() < 2) {
            throw ImportError("SPLINE без контрольных точек и точек аппроксимации");
        }
        return;
    }
    if (s.degree < 1 || s.control.size() < static_cast<std::size_t>(s.degree + 1) ||
        s.knots.size() != s.control.size() + static_cast<std::size_t>(s.degree) + 1) {
        throw ImportError("SPLINE: " + std::to_string(s.control.size()) + " контрольных точек, " +
                          std::to_string(s.knots.size()) + " узлов при степени " +
                          std::to_string(s.degree));
    }
    for (std::size_t k = 0; k < s.knots.size(); ++k) {
        read_length(s.knots[k], "узел SPLINE");
        if (k > 0 && s.knots[k] < s.knots[k - 1]) {
            throw ImportError("SPLINE: узлы идут не по возрастанию");
        }
    }
}

std::vector<Point> flatten_spline(const Spline& s, double tolerance) {
    std::function<Point(double)> at;
    double u0 = 0;
    double u1 = 0;
    std::size_t spans = 0;
    if (s.control.empty()) {
        at = [&s](double u) { return through_fit_points(s.fit, u); };
        u1 = static_cast<double>(s.fit.size() - 1);
        spans = s.fit.size() - 1;
    } else {
        at = [&s](double u) { return nurbs_at(s, u); };
        u0 = s.knots[static_cast<std::size_t>(s.degree)];
        u1 = s.knots[s.control.size()];
        spans = s.control.size();
    }
    // Every span is split at least a few times, so that a flat-looking midpoint cannot hide a
    // wiggle; then each piece is halved until its middle lies within the tolerance.
    const std::size_t pieces = std::max<std::size_t>(8, spans * 4);
    if (pieces >= kMostPoints) {
        too_many_points();
    }
    std::vector<Point> points{at(u0)};
    std::function<void(double, Point, double, Point, int)> split =
        [&](double ua, Point a, double ub, Point b, int depth) {
            const double um = (ua + ub) / 2;
            const Point m = at(um);
            const double q1 = ua + (ub - ua) / 4;
            const double q3 = ua + 3 * (ub - ua) / 4;
            const bool flat = distance_to_chord(m, a, b) <= tolerance &&
                              distance_to_chord(at(q1), a, b) <= tolerance &&
                              distance_to_chord(at(q3), a, b) <= tolerance;
            if (flat || depth >= kDeepestSplit) {
                if (points.size() >= kMostPoints) {
                    too_many_points();
                }
                points.push_back(b);
                return;
            }
            split(ua, a, um, m, depth + 1);
            split(um, m, ub, b, depth + 1);
        };
    for (std::size_t k = 0; k < pieces; ++k) {
        const double ua = u0 + (u1 - u0) * static_cast<double>(k) / static_cast<double>(pieces);
        const double ub = u0 + (u1 - u0) * static_cast<double>(k + 1) / static_cast<double>(pieces);
        split(ua, points.back(), ub, at(ub), 0);
    }
    return points;
}

}  // namespace mirtak
