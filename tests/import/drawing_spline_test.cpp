// Splines given by fit points alone, as a CAD program leaves them, plotted as the interpolating
// cubic CAD programs compute through them.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "modern_drawings_fixture.h"

namespace mirtak {
namespace {

// The fit points modern_drawings.py writes.
const std::vector<Point> kFitPoints = {{0, 0}, {10, 8}, {22, 5}, {30, 14}, {42, 6}};

// Solves a small linear system by elimination with the largest pivot.
std::vector<double> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        // Rows above the diagonal are already reduced, so only those from it down are candidates.
        // The choice matters here: with a natural start the first column holds 1 above h[0], about
        // 12.8 for these fit points, so the first two rows trade places.
        for (std::size_t row = col + 1; row < n; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) {
                pivot = row;
            }
        }
        // The right-hand side has to move with its row, or the equations would be mixed up.
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (std::size_t row = col + 1; row < n; ++row) {
            const double f = a[row][col] / a[col][col];
            for (std::size_t k = col; k < n; ++k) {
                a[row][k] -= f * a[col][k];
            }
            b[row] -= f * b[col];
        }
    }
    std::vector<double> x(n);
    // Unknowns come out last to first, since each row needs the ones after it. The unsigned row is
    // compared before it is lowered, so the body runs for n - 1 down to 0 and then stops.
    for (std::size_t row = n; row-- > 0;) {
        double sum = b[row];
        for (std::size_t k = row + 1; k < n; ++k) {
            sum -= a[row][k] * x[k];
        }
        x[row] = sum / a[row][row];
    }
    return x;
}

// The C2 cubic spline through the fit points at their chord-length parameters, in its textbook
// form by the second derivatives at the points: natural ends where no end slope is given, else
// the slope given (a unit direction along the chord-length parameter).
struct CubicThrough {
    CubicThrough(const std::vector<Point>& q, std::optional<Point> start, std::optional<Point> end)
        : points(q) {
        // n counts the segments, one fewer than the points. There must be at least two points, and
        // no two neighbours may coincide, because the lengths in h are divided by.
        const std::size_t n = q.size() - 1;
        s.push_back(0);
        for (std::size_t k = 0; k < n; ++k) {
            h.push_back(std::hypot(q[k + 1].x - q[k].x, q[k + 1].y - q[k].y));
            // s[k] becomes the parameter of point k: for kFitPoints 0, 12.81, 25.18, 37.22 and
            // 51.64.
            s.push_back(s.back() + h.back());
        }
        // Solves one coordinate at a time for its n + 1 second derivatives. It reads h, so it can
        // run only after the loop above.
        const auto moments = [&](auto coordinate, std::optional<double> d0,
                                 std::optional<double> dn) {
            std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 1));
            std::vector<double> b(n + 1);
            const auto y = [&](std::size_t k) { return coordinate(q[k]); };
            for (std::size_t k = 1; k < n; ++k) {
                a[k][k - 1] = h[k - 1];
                a[k][k] = 2 * (h[k - 1] + h[k]);
                a[k][k + 1] = h[k];
                // The row makes the slopes of both segments agree at an inner point. For x at the
                // second fit point the right-hand side is 6 * (12 / 12.37 - 10 / 12.81), about
                // 1.14.
                b[k] = 6 * ((y(k + 1) - y(k)) / h[k] - (y(k) - y(k - 1)) / h[k - 1]);
            }
            if (d0) {
                a[0][0] = 2 * h[0];
                a[0][1] = h[0];
                b[0] = 6 * ((y(1) - y(0)) / h[0] - *d0);
            } else {
                // With b[0] left at zero this row says that the second derivative is 0, which is
                // the natural end.
                a[0][0] = 1;
            }
            if (dn) {
                a[n][n - 1] = h[n - 1];
                a[n][n] = 2 * h[n - 1];
                b[n] = 6 * (*dn - (y(n) - y(n - 1)) / h[n - 1]);
            } else {
                a[n][n] = 1;
            }
            return solve(a, b);
        };
        const auto unit = [](std::optional<Point> v, auto coordinate) -> std::optional<double> {
            if (!v) {
                return std::nullopt;
            }
            // Dividing by the length keeps only the direction: (1, -1) gives 0.707 in x and -0.707
            // in y. A zero vector has no direction and must not be passed.
            return coordinate(*v) / std::hypot(v->x, v->y);
        };
        const auto x = [](Point p) { return p.x; };
        const auto y = [](Point p) { return p.y; };
        mx = moments(x, unit(start, x), unit(end, x));
        my = moments(y, unit(start, y), unit(end, y));
    }

    Point at(double u) const {
        std::size_t k = 0;
        // Stops at the last segment, so a u carried past s.back() by rounding is still evaluated
        // there. A u exactly on a knot takes the segment before it, which meets the next at the
        // same point.
        while (k + 2 < s.size() && u > s[k + 1]) {
            ++k;
        }
        const double a = s[k + 1] - u;
        const double b = u - s[k];
        const double hk = h[k];
        const auto value = [&](const std::vector<double>& m, double y0, double y1) {
            // At u = s[k], b is 0 and a is hk, so the terms in m[k] cancel and y0 remains; y1
            // remains likewise at the other end.
            return m[k] * a * a * a / (6 * hk) + m[k + 1] * b * b * b / (6 * hk) +
                   (y0 / hk - m[k] * hk / 6) * a + (y1 / hk - m[k + 1] * hk / 6) * b;
        };
        return {value(mx, points[k].x, points[k + 1].x), value(my, points[k].y, points[k + 1].y)};
    }

    Samples samples() const {
        constexpr int kSteps = 40000;
        Samples out;
        for (int i = 0; i <= kSteps; ++i) {
            out.push_back(at(s.back() * i / kSteps));
        }
        return out;
    }

    std::vector<Point> points;
    std::vector<double> h;
    std::vector<double> s;
    std::vector<double> mx;
    std::vector<double> my;
};

TEST_F(ModernDrawings, AFitPointSplineIsTheInterpolatingCubicThroughItsPoints) {
    const struct {
        const char* name;
        std::optional<Point> start;
        std::optional<Point> end;
    } cases[] = {
        {"fit_natural", std::nullopt, std::nullopt},
        {"fit_tangents", Point{0, 1}, Point{1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportResult r = import(c.name);
        ImportJobFixture job;
        job.run_plot(r.files[0].written);
        // The expected curve is computed here from the fit points and end directions, so these
        // must match the drawing's; the next test compares with geometry() instead.
        job.expect_drawn(CubicThrough(kFitPoints, c.start, c.end).samples(), kPlotTolerance);
    }
}

TEST_F(ModernDrawings, AFitPointSplineWithEndTangentsPlotsWhereTheLibraryPutsIt) {
    const ImportResult r = import("fit_tangents");
    ImportJobFixture job;
    job.run_plot(r.files[0].written);
    job.expect_drawn(geometry("fit_tangents"), kPlotTolerance);
}

}  // namespace
}  // namespace mirtak
