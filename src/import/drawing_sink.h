#pragma once

#include "import/geometry.h"

namespace mirtak {

// What the drawing reader hands on, in millimetres of the model space and in drawing order: the
// four entity kinds the jobs read. Arcs run counter-clockwise from `start` to `end` degrees.
class DrawingSink {
  public:
    virtual ~DrawingSink() = default;
    virtual void line(Point from, Point to, double z_from, double z_to) = 0;
    virtual void arc(Point centre, double radius, double start, double end) = 0;
    virtual void circle(Point centre, double radius) = 0;
    virtual void point(Point at) = 0;
};

}  // namespace mirtak
