#pragma once

#include <vector>

#include "import/geometry.h"

namespace mirtak {

// What the Gerber and drill readers hand on, in millimetres on the board's own page and in the
// file's order: everything the marker or the drill is to do, already reduced to what the jobs'
// dialect can say.
class BoardSink {
  public:
    virtual ~BoardSink() = default;
    // A straight stroke of a round aperture.
    virtual void stroke(Point from, Point to, double diameter) = 0;
    // One edge of a pad or region outline, drawn with the file's finest round aperture.
    virtual void outline(Point from, Point to) = 0;
    // A round pad.
    virtual void flash(Point at, double diameter) = 0;
    // The old dialect's full circle: from `rightmost` counter-clockwise round a centre `radius`
    // to its left, with a round aperture.
    virtual void full_circle(Point rightmost, double radius, double diameter) = 0;
    // A pad that is not round, flashed at `at`: its outline, each point relative to `at`. Its
    // edges come through outline() too; this is for those that want the pads as shapes, as the
    // drill reading does to see where holes fall.
    virtual void pad(Point, const std::vector<Point>&) {}
};

// What the drill reader hands on: the holes in the file's order.
class HoleSink {
  public:
    virtual ~HoleSink() = default;
    virtual void hole(Point at, double diameter) = 0;
};

}  // namespace mirtak
