#pragma once

// Sinks for the importer's readers that keep nothing and stop the run at the first value no
// writer can put down: a coordinate, size or angle that is not a finite number. Their own
// namespace keeps them apart from the importer's classes, whose names they must not take.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "import/board_sink.h"
#include "import/drawing_sink.h"

namespace fuzzing {

using mirtak::Point;

inline void check_finite(double v) {
    if (!std::isfinite(v)) {
        std::abort();
    }
}

inline void check_finite(Point p) {
    check_finite(p.x);
    check_finite(p.y);
}

inline void check_finite(const std::vector<mirtak::ShapePart>& parts) {
    for (const mirtak::ShapePart& part : parts) {
        for (const Point& p : part.contour) {
            check_finite(p);
        }
    }
}

class FiniteBoardSink : public mirtak::BoardSink, public mirtak::HoleSink {
  public:
    void stroke(Point from, Point to, double diameter) override {
        check_finite(from);
        check_finite(to);
        check_finite(diameter);
    }
    void area(const mirtak::Area& area) override {
        check_finite(area.parts);
        if (area.pad) {
            check_finite(area.pad->parts);
        }
        check_finite(area.at);
    }
    void flash(Point at, double diameter) override {
        check_finite(at);
        check_finite(diameter);
    }
    void full_circle(Point rightmost, double radius, double diameter) override {
        check_finite(rightmost);
        check_finite(radius);
        check_finite(diameter);
    }
    void polarity(bool) override {}
    void hole(Point at, double diameter) override {
        check_finite(at);
        check_finite(diameter);
    }
};

class FiniteDrawingSink : public mirtak::DrawingSink {
  public:
    void line(Point from, Point to, double z_from, double z_to) override {
        check_finite(from);
        check_finite(to);
        check_finite(z_from);
        check_finite(z_to);
    }
    void arc(Point centre, double radius, double start, double end) override {
        check_finite(centre);
        check_finite(radius);
        check_finite(start);
        check_finite(end);
    }
    void circle(Point centre, double radius) override {
        check_finite(centre);
        check_finite(radius);
    }
    void point(Point at) override { check_finite(at); }
};

}  // namespace fuzzing
