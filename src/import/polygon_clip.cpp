#include "import/polygon_clip.h"

#include <clipper.hpp>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "import/import_error.h"
#include "import/import_limits.h"

namespace mirtak {
namespace {

namespace cl = ClipperLib;

// Clipper works on integers: 10 nm steps, a thousandth of the jobs' hundredths, keep boards up to
// ten metres across within its fast 32-bit range.
constexpr double kScale = 1e5;

// What the readers let through, and shapes grown from it, lie well inside the integers Clipper
// takes.
constexpr double kFarthest = 2 * kFarthestRead;

cl::cInt to_int(double mm) {
    if (!(std::fabs(mm) < kFarthest)) {
        throw ImportError("координата " + std::to_string(mm) + " мм вне всякой платы");
    }
    return static_cast<cl::cInt>(std::llround(mm * kScale));
}

cl::IntPoint to_int(Point p) {
    return {to_int(p.x), to_int(p.y)};
}

Point to_mm(const cl::IntPoint& p) {
    return {static_cast<double>(p.X) / kScale, static_cast<double>(p.Y) / kScale};
}

cl::Path to_path(const Contour& contour, Point shift = {}) {
    cl::Path path;
    path.reserve(contour.size());
    for (const Point& p : contour) {
        path.push_back(to_int({p.x + shift.x, p.y + shift.y}));
    }
    return path;
}

cl::Paths to_paths(const Contours& shape) {
    cl::Paths paths;
    paths.reserve(shape.size());
    for (const Contour& c : shape) {
        paths.push_back(to_path(c));
    }
    return paths;
}

Contours to_contours(const cl::Paths& paths) {
    Contours shape;
    shape.reserve(paths.size());
    for (const cl::Path& path : paths) {
        Contour& c = shape.emplace_back();
        c.reserve(path.size());
        for (const cl::IntPoint& p : path) {
            c.push_back(to_mm(p));
        }
    }
    return shape;
}

// One Boolean operation; the clips under the non-zero rule, so that shapes laid over one another
// count once.
cl::Paths execute(cl::ClipType type, const cl::Paths& subject, cl::PolyFillType subject_fill,
                  const cl::Paths& clips) {
    cl::Clipper c;
    c.AddPaths(subject, cl::ptSubject, true);
    c.AddPaths(clips, cl::ptClip, true);
    cl::Paths result;
    c.Execute(type, result, subject_fill, cl::pftNonZero);
    return result;
}

}  // namespace

Contours shape_of(const Contour& contour) {
    cl::Paths result;
    cl::Clipper c;
    c.AddPath(to_path(contour), cl::ptSubject, true);
    c.Execute(cl::ctUnion, result, cl::pftEvenOdd, cl::pftEvenOdd);
    return to_contours(result);
}

Contours shape_of(const std::vector<ShapePart>& parts, Point shift) {
    cl::Paths shape;
    // Runs of parts of one polarity go in one operation, each part turned counter-clockwise so
    // that overlapping parts count once.
    for (std::size_t k = 0; k < parts.size();) {
        const bool dark = parts[k].dark;
        cl::Paths run;
        for (; k < parts.size() && parts[k].dark == dark; ++k) {
            cl::Path path = to_path(parts[k].contour, shift);
            if (!cl::Orientation(path)) {
                cl::ReversePath(path);
            }
            run.push_back(std::move(path));
        }
        shape = execute(dark ? cl::ctUnion : cl::ctDifference, shape, cl::pftNonZero, run);
    }
    return to_contours(shape);
}

Contours difference(const Contours& subject, const Contours& clips) {
    return to_contours(
        execute(cl::ctDifference, to_paths(subject), cl::pftNonZero, to_paths(clips)));
}

Contours offset(const Contours& shape, double delta, double tolerance) {
    // Vertices far closer together than the tolerance, on a curve tighter than the offset, make
    // edges that each cross nearly every other once moved: a 1 mm disc of 8000 points inset by a
    // 5 mm pen took half a minute. They are left out where that moves the outline by a quarter of
    // the tolerance at most, well within what an arc's chords may stray.
    cl::Paths paths = to_paths(shape);
    cl::CleanPolygons(paths, tolerance * kScale / 4);
    cl::ClipperOffset o(2.0, tolerance * kScale);
    o.AddPaths(paths, cl::jtRound, cl::etClosedPolygon);
    cl::Paths result;
    o.Execute(result, delta * kScale);
    return to_contours(result);
}

Contours swept_disc(Point from, Point to, double radius, double tolerance) {
    // Counter-clockwise: half a circle round `to`, facing away from `from`, then half round
    // `from`; the two halves' ends joined by the straight sides. One point makes a full circle.
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const double facing = length > 0 ? std::atan2(to.y - from.y, to.x - from.x) : 0;
    const double half = std::numbers::pi;
    const int n = std::max(4, chord_count(radius, half, tolerance));
    Contour c;
    for (const auto& [centre, start] :
         {std::pair{to, facing - half / 2}, std::pair{from, facing + half / 2}}) {
        for (int k = 0; k <= n; ++k) {
            const double a = start + half * k / n;
            c.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        }
    }
    return {c};
}

std::vector<Segment> outside(const std::vector<Segment>& segments, const Contours& shape) {
    cl::Clipper c;
    for (const Segment& s : segments) {
        c.AddPath({to_int(s.from), to_int(s.to)}, cl::ptSubject, false);
    }
    c.AddPaths(to_paths(shape), cl::ptClip, true);
    cl::PolyTree tree;
    c.Execute(cl::ctDifference, tree, cl::pftNonZero, cl::pftNonZero);
    cl::Paths open;
    cl::OpenPathsFromPolyTree(tree, open);
    // An end that was not cut keeps its exact value rather than its rounded one.
    const auto exact = [&](const cl::IntPoint& p) {
        for (const Segment& s : segments) {
            if (to_int(s.from) == p) {
                return s.from;
            }
            if (to_int(s.to) == p) {
                return s.to;
            }
        }
        return to_mm(p);
    };
    std::vector<Segment> pieces;
    for (const cl::Path& path : open) {
        for (std::size_t k = 1; k < path.size(); ++k) {
            pieces.push_back({exact(path[k - 1]), exact(path[k])});
        }
    }
    return pieces;
}

bool covers(const Contours& shape, Point p) {
    // The contours of a shape neither cross nor overlap: inside an odd number of them is inside.
    const cl::IntPoint at = to_int(p);
    bool inside = false;
    for (const Contour& c : shape) {
        if (cl::PointInPolygon(at, to_path(c)) != 0) {
            inside = !inside;
        }
    }
    return inside;
}

double area_of(const Contour& contour) {
    double sum = 0;
    for (std::size_t k = 0; k < contour.size(); ++k) {
        const Point& a = contour[k];
        const Point& b = contour[(k + 1) % contour.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

double area_of(const Contours& shape) {
    double sum = 0;
    for (const Contour& c : shape) {
        sum += area_of(c);
    }
    return sum;
}

double grown_area(const Contours& shape, double radius) {
    // Each straight side adds its length times the radius; a corner where the outline turns
    // outwards (left: the shape lies to the left of every contour) adds the sector between its
    // sides' strips, one that turns inwards takes back the overlap of the strips.
    double area = area_of(shape);
    for (const Contour& c : shape) {
        const std::size_t n = c.size();
        for (std::size_t k = 0; k < n; ++k) {
            const Point& a = c[k];
            const Point& b = c[(k + 1) % n];
            const Point& next = c[(k + 2) % n];
            area += radius * std::hypot(b.x - a.x, b.y - a.y);
            const double turn =
                std::atan2((b.x - a.x) * (next.y - b.y) - (b.y - a.y) * (next.x - b.x),
                           (b.x - a.x) * (next.x - b.x) + (b.y - a.y) * (next.y - b.y));
            const double inwards = std::min(-turn, 0.99 * std::numbers::pi);
            area += radius * radius * (turn >= 0 ? turn / 2 : -std::tan(inwards / 2));
        }
    }
    return area;
}

bool is_convex(const Contour& contour) {
    const std::size_t n = contour.size();
    int sign = 0;
    double turned = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Point& a = contour[k];
        const Point& b = contour[(k + 1) % n];
        const Point& c = contour[(k + 2) % n];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        if (cross == 0) {
            if (dot < 0) {
                return false;  // it turns back on itself
            }
            continue;
        }
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) {
            return false;
        }
        sign = s;
        turned += std::atan2(cross, dot);
    }
    // Turning one way at every corner, a star goes round more than once.
    return std::fabs(turned) < 2 * std::numbers::pi + 1e-6;
}

}  // namespace mirtak
