#pragma once

#include <cstdint>

#include "import/drawing_sink.h"
#include "import/import_limits.h"

namespace mirtak {

// Hands the drawing reader's elements on to `sink`, each counted against kMostElements and each
// of its numbers checked to be a number within kFarthestRead, so that neither a transform nor a
// value of the file brings an infinity, a NaN or an endless drawing further. Throws ImportError.
class CheckedDrawingSink : public DrawingSink {
  public:
    explicit CheckedDrawingSink(DrawingSink& sink) : sink_(sink) {}

    void line(Point from, Point to, double z_from, double z_to) override {
        elements_.add();
        sink_.line(checked(from), checked(to), read_length(z_from, "Z"), read_length(z_to, "Z"));
    }
    void arc(Point centre, double radius, double start, double end) override {
        elements_.add();
        sink_.arc(checked(centre), read_length(radius, "радиус"), read_length(start, "угол"),
                  read_length(end, "угол"));
    }
    void circle(Point centre, double radius) override {
        elements_.add();
        sink_.circle(checked(centre), read_length(radius, "радиус"));
    }
    void point(Point at) override {
        elements_.add();
        sink_.point(checked(at));
    }

    // Counts `n` elements placed without passing here (the copies of a block reference).
    void count(std::uint64_t n) { elements_.add(n); }

  private:
    static Point checked(Point p) {
        return {read_length(p.x, "координата"), read_length(p.y, "координата")};
    }

    DrawingSink& sink_;
    ElementCount elements_;
};

}  // namespace mirtak
