#include "import/spline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

constexpr int kDeepestSplit = 16;

// de Boor's evaluation of the rational curve, its working points kept from one point to the
// next: a spline is evaluated thousands of times.
class NurbsCurve {
  public:
    explicit NurbsCurve(const Spline& s)
        : control_(s.control.data()),
          weights_(s.weights.empty() ? nullptr : s.weights.data()),
          knots_(s.knots.data()),
          p_(s.degree),
          n_(static_cast<int>(s.control.size())),
          span_(p_),
          d_(static_cast<std::size_t>(p_ + 1)) {}

    Point at(double u) { return p_ == 3 ? cubic_at(u) : any_at(u); }

  private:
    struct H {
        double x, y, w;
    };

    // a := (1 - alpha) b + alpha a, alpha from u's place between the knots left and right.
    static void blend(H& a, const H& b, double u, double left, double right) {
        const double alpha = right == left ? 0 : (u - left) / (right - left);
        a = {(1 - alpha) * b.x + alpha * a.x, (1 - alpha) * b.y + alpha * a.y,
             (1 - alpha) * b.w + alpha * a.w};
    }

    // The control point i in homogeneous form; without weights every one is 1, by which a
    // coordinate multiplies to itself.
    H weighted(int i) const {
        const Vector3& c = control_[i];
        if (weights_ == nullptr) {
            return {c.x, c.y, 1};
        }
        const double w = weights_[i];
        return {c.x * w, c.y * w, w};
    }

    Point any_at(double u) {
        const int p = p_;
        const int k = span(u);
        for (int j = 0; j <= p; ++j) {
            d_[static_cast<std::size_t>(j)] = weighted(j + k - p);
        }
        for (int r = 1; r <= p; ++r) {
            for (int j = p; j >= r; --j) {
                blend(d_[static_cast<std::size_t>(j)], d_[static_cast<std::size_t>(j - 1)], u,
                      knots_[j + k - p], knots_[j + 1 + k - r]);
            }
        }
        const H& h = d_[static_cast<std::size_t>(p)];
        return {h.x / h.w, h.y / h.w};
    }

    // any_at of degree 3 with its loops written out step for step (t[j] is the knot j + k - 3),
    // so that the working points stay in registers: nearly every spline has degree 3, and every
    // one through fit points.
    Point cubic_at(double u) {
        const int k = span(u);
        const double* t = knots_ + (k - 3);
        H d0 = weighted(k - 3);
        H d1 = weighted(k - 2);
        H d2 = weighted(k - 1);
        H d3 = weighted(k);
        blend(d3, d2, u, t[3], t[6]);
        blend(d2, d1, u, t[2], t[5]);
        blend(d1, d0, u, t[1], t[4]);
        blend(d3, d2, u, t[3], t[5]);
        blend(d2, d1, u, t[2], t[4]);
        blend(d3, d2, u, t[3], t[4]);
        return {d3.x / d3.w, d3.y / d3.w};
    }

    // The span of u: the last of the knots p .. n - 1 at or before it (p when none is), since
    // the knots do not decrease (check_spline). The points come in order along the curve, so
    // the span of the last one is tried first, then the knots are halved.
    int span(double u) {
        const bool from = span_ == p_ || knots_[span_] <= u;
        const bool to = span_ + 1 == n_ || knots_[span_ + 1] > u;
        if (!(from && to)) {
            span_ =
                static_cast<int>(std::upper_bound(knots_ + p_ + 1, knots_ + n_, u) - knots_) - 1;
        }
        return span_;
    }

    const Vector3* control_;
    const double* weights_;  // none: every weight is 1
    const double* knots_;
    int p_;
    int n_;
    int span_;
    std::vector<H> d_;
};

[[noreturn]] void too_many_points() {
    throw ImportError("SPLINE: нужно больше " + std::to_string(kMostPoints) + " отрезков");
}

void check_point(const Vector3& p) {
    read_length(p.x, "точка SPLINE");
    read_length(p.y, "точка SPLINE");
    read_length(p.z, "точка SPLINE");
}

// How far points lie from the chord from a to b, its length taken once.
class Chord {
  public:
    Chord(Point a, Point b)
        : a_(a), dx_(b.x - a.x), dy_(b.y - a.y), length_(std::hypot(dx_, dy_)) {}

    double distance(Point p) const {
        if (length_ == 0) {
            return std::hypot(p.x - a_.x, p.y - a_.y);
        }
        return std::fabs((p.x - a_.x) * dy_ - (p.y - a_.y) * dx_) / length_;
    }

  private:
    Point a_;
    double dx_;
    double dy_;
    double length_;
};

// The points of a curve's flattening, each piece halved until its middle lies within the
// tolerance.
class Flattening {
  public:
    Flattening(const Spline& s, double tolerance, std::vector<Point>& points)
        : curve_(s), tolerance_(tolerance), points_(points) {}

    Point at(double u) { return curve_.at(u); }

    void split(double ua, Point a, double ub, Point b, int depth) {
        const double um = (ua + ub) / 2;
        const Point m = at(um);
        const double q1 = ua + (ub - ua) / 4;
        const double q3 = ua + 3 * (ub - ua) / 4;
        const Chord chord(a, b);
        const bool flat = chord.distance(m) <= tolerance_ && chord.distance(at(q1)) <= tolerance_ &&
                          chord.distance(at(q3)) <= tolerance_;
        if (flat || depth >= kDeepestSplit) {
            if (points_.size() >= kMostPoints) {
                too_many_points();
            }
            points_.push_back(b);
            return;
        }
        split(ua, a, um, m, depth + 1);
        split(um, m, ub, b, depth + 1);
    }

  private:
    NurbsCurve curve_;
    double tolerance_;
    std::vector<Point>& points_;
};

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

void flatten_spline(const Spline& s, double tolerance, std::vector<Point>& points) {
    const double u0 = s.knots[static_cast<std::size_t>(s.degree)];
    const double u1 = s.knots[s.control.size()];
    const std::size_t spans = s.control.size();
    // Every span is split at least a few times, so that a flat-looking midpoint cannot hide a
    // wiggle; then each piece is halved until its middle lies within the tolerance.
    const std::size_t pieces = std::max<std::size_t>(8, spans * 4);
    if (pieces >= kMostPoints) {
        too_many_points();
    }
    Flattening flattening(s, tolerance, points);
    points.assign(1, flattening.at(u0));
    for (std::size_t k = 0; k < pieces; ++k) {
        const double ua = u0 + (u1 - u0) * static_cast<double>(k) / static_cast<double>(pieces);
        const double ub = u0 + (u1 - u0) * static_cast<double>(k + 1) / static_cast<double>(pieces);
        flattening.split(ua, points.back(), ub, flattening.at(ub), 0);
    }
}

}  // namespace mirtak
