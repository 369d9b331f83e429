#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "import/board_sink.h"
#include "import/geometry.h"

namespace mirtak {

// The pads of a board's layers as shapes on the layers' own page, filled from what the Gerber
// reader flashes dark, and whether a point lies on one: within a round pad's radius, or inside
// one of the dark outlines of any other. Strokes and regions are no pads, and a clear flash takes
// copper away rather than making a pad.
class PadShapes : public BoardSink {
  public:
    void stroke(Point, Point, double) override {}
    void area(const Area& area) override;
    void flash(Point at, double diameter) override;
    void full_circle(Point, double, double) override {}
    void polarity(bool clear) override { clear_ = clear; }

    bool empty() const { return shapes_.empty(); }
    bool contains(Point p) const;

  private:
    struct Shape {
        Point centre;
        double radius = 0;           // a round pad
        std::vector<Point> outline;  // any other, on the page
        Bounds box;
    };
    bool inside(const Shape& s, Point p) const;
    void add(Shape shape);

    bool clear_ = false;
    std::vector<Shape> shapes_;
    // The shapes whose box meets each square millimetre, and those too large to be filed so.
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> large_;
};

}  // namespace mirtak
