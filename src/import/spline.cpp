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

[[noreturn]] void too_many_points() {
    throw ImportError("SPLINE: нужно больше " + std::to_string(kMostPoints) + " отрезков");
}

void check_point(const Vector3& p) {
    read_length(p.x, "точка SPLINE");
    read_length(p.y, "точка SPLINE");
    read_length(p.z, "точка SPLINE");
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

// The cubic through the points `q` (no two in a row the same) at their chord-length parameters,
// by the tangent it has at each: one C2-continuity condition at every inner point and one end
// condition at each end make a tridiagonal system, diagonally dominant, solved by elimination.
// Each span is then the cubic Bezier of its two points and tangents, which is a B-spline whose
// inner knots are each three times repeated.
Spline interpolating_cubic(const std::vector<Vector3>& q, Vector3 start_tangent,
                           Vector3 end_tangent) {
    const std::size_t n = q.size() - 1;
    std::vector<double> h(n);
    for (std::size_t k = 0; k < n; ++k) {
        h[k] = length(q[k + 1] - q[k]);
    }
    std::vector<double> below(n + 1);
    std::vector<double> diagonal(n + 1);
    std::vector<double> above(n + 1);
    std::vector<Vector3> right(n + 1);
    // A given tangent is the unit direction along the chord-length parameter; a natural end has
    // no second derivative: 2 m0 + m1 = 3 (q1 - q0) / h0.
    if (length(start_tangent) > 0) {
        diagonal[0] = 1;
        right[0] = (1 / length(start_tangent)) * start_tangent;
    } else {
        diagonal[0] = 2;
        above[0] = 1;
        right[0] = (3 / h[0]) * (q[1] - q[0]);
    }
    for (std::size_t k = 1; k < n; ++k) {
        below[k] = h[k];
        diagonal[k] = 2 * (h[k - 1] + h[k]);
        above[k] = h[k - 1];
        right[k] =
            3 * ((h[k] / h[k - 1]) * (q[k] - q[k - 1]) + (h[k - 1] / h[k]) * (q[k + 1] - q[k]));
    }
    if (length(end_tangent) > 0) {
        diagonal[n] = 1;
        right[n] = (1 / length(end_tangent)) * end_tangent;
    } else {
        below[n] = 1;
        diagonal[n] = 2;
        right[n] = (3 / h[n - 1]) * (q[n] - q[n - 1]);
    }
    for (std::size_t k = 1; k <= n; ++k) {
        const double w = below[k] / diagonal[k - 1];
        diagonal[k] -= w * above[k - 1];
        right[k] = right[k] - w * right[k - 1];
    }
    std::vector<Vector3> tangent(n + 1);
    tangent[n] = (1 / diagonal[n]) * right[n];
    for (std::size_t k = n; k-- > 0;) {
        tangent[k] = (1 / diagonal[k]) * (right[k] - above[k] * tangent[k + 1]);
    }

    Spline out;
    out.degree = 3;
    out.control.push_back(q[0]);
    double u = 0;
    out.knots.assign(4, u);
    for (std::size_t k = 0; k < n; ++k) {
        out.control.push_back(q[k] + (h[k] / 3) * tangent[k]);
        out.control.push_back(q[k + 1] - (h[k] / 3) * tangent[k + 1]);
        out.control.push_back(q[k + 1]);
        u += h[k];
        out.knots.insert(out.knots.end(), k + 1 < n ? 3 : 4, u);
    }
    return out;
}

}  // namespace

void check_spline(const Spline& s) {
    for (const Vector3& p : s.control) {
        check_point(p);
    }
    for (const Vector3& p : s.fit) {
        check_point(p);
    }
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

Spline by_control_points(const Spline& s) {
    if (!s.control.empty()) {
        return s;
    }
    std::vector<Vector3> q;
    for (const Vector3& p : s.fit) {
        if (q.empty() || !(p == q.back())) {
            q.push_back(p);
        }
    }
    if (q.size() == 1) {
        // Every fit point in one place: a curve of no length, which draws nothing.
        Spline dot;
        dot.degree = 1;
        dot.control = {q[0], q[0]};
        dot.knots = {0, 0, 1, 1};
        return dot;
    }
    return interpolating_cubic(q, s.start_tangent, s.end_tangent);
}

std::vector<Point> flatten_spline(const Spline& s, double tolerance) {
    const auto at = [&s](double u) { return nurbs_at(s, u); };
    const double u0 = s.knots[static_cast<std::size_t>(s.degree)];
    const double u1 = s.knots[s.control.size()];
    const std::size_t spans = s.control.size();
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
