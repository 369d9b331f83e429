#pragma once

#include <memory>
#include <vector>

#include "import/geometry.h"

namespace mirtak {

// One closed contour of a filled shape; `dark` adds it, otherwise it takes away what the parts
// before it covered (an aperture macro's primitives with exposure off).
struct ShapePart {
    std::vector<Point> contour;
    bool dark = true;
};

// A pad that is not round, round its flash point: one object for every flash of its aperture.
struct PadShape {
    explicit PadShape(std::vector<ShapePart> pad_parts);
    std::vector<ShapePart> parts;
    Bounds box;  // round its dark parts
};

// A filled shape: a region's contour, a pad that is not round, the swept outline of a stroke of a
// rectangular or oblong aperture. The marker can only go round it.
struct Area {
    enum class Kind { region, pad, stroke };
    Kind kind = Kind::region;
    std::vector<ShapePart> parts;  // in board coordinates; a pad's are in `pad`
    std::shared_ptr<const PadShape> pad;
    Point at;  // a pad's flash point
};

// What the Gerber and drill readers hand on, in millimetres on the board's own page and in the
// file's order: everything the marker or the drill is to do, already reduced to what the jobs'
// dialect can say, and the polarity, since a clear object takes copper away from what came before.
class BoardSink {
  public:
    virtual ~BoardSink() = default;
    // A straight stroke of a round aperture.
    virtual void stroke(Point from, Point to, double diameter) = 0;
    // A filled shape.
    virtual void area(const Area& area) = 0;
    // A round pad.
    virtual void flash(Point at, double diameter) = 0;
    // The old dialect's full circle: from `rightmost` counter-clockwise round a centre `radius`
    // to its left, with a round aperture.
    virtual void full_circle(Point rightmost, double radius, double diameter) = 0;
    // The objects from here on are clear (`%LPC`) or dark (`%LPD`).
    virtual void polarity(bool clear) = 0;
};

// The box round `area`'s dark parts where they lie on the board.
Bounds bounds_of(const Area& area);

// The box round the dark parts.
Bounds bounds_of(const std::vector<ShapePart>& parts);

// What the drill reader hands on: the holes in the file's order.
class HoleSink {
  public:
    virtual ~HoleSink() = default;
    virtual void hole(Point at, double diameter) = 0;
};

}  // namespace mirtak
