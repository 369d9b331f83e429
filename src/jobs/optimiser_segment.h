#pragma once

#include <cmath>

namespace mirtak {

// One LINE of the drawing: start point and end point, in mm.
struct Segment {
    double start_x = 0;
    double start_y = 0;
    double end_x = 0;
    double end_y = 0;

    bool operator==(const Segment&) const = default;
};

struct Point {
    double x = 0;
    double y = 0;
};

// The length of (dx, dy). Every distance of the ordering goes through this one formula, so that
// the fast ordering and its reference see bit-identical values, ties included. Its rounded steps
// are all monotone, so a bound computed by it from smaller |dx|, |dy| is never larger.
inline double length(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

inline double distance(Point from, double x, double y) {
    return length(x - from.x, y - from.y);
}

}  // namespace mirtak
