/*
 * Passes dark objects on to the Gerber writer, at once where no later clear object lies near and
 * otherwise after cutting them. Clear objects are told apart by number alone: clears_read_ counts
 * them as they arrive, and must stay in step with the order of the survey's boxes. A held object
 * waits in a queue under the number of its next clear object, is cut when that one arrives, and is
 * written after its last. The output order can therefore differ from the file's, and finish() has
 * to come after the last object.
 */
#include "import/copper_layer.h"

#include <algorithm>
#include <cmath>

namespace mirtak {
namespace {

constexpr const char* kNarrowShapes = "точная ширина фигур уже пера (обведены по своему краю)";
constexpr const char* kNarrowParts =
    "точная ширина частей фигур уже пера (обведены по своему краю)";

// The clear shapes held back for one object before they are taken away from it together: more as
// the object grows, so that cutting a large pour costs about as much as the pour's size.
constexpr std::size_t kBatchPoints = 1 << 14;

// Less than this in mm² taken away is nothing: the rounding of the clipping's integer grid.
constexpr double kNoArea = 1e-6;

std::size_t points_of(const Contours& shape) {
    std::size_t n = 0;
    for (const Contour& c : shape) {
        n += c.size();
    }
    return n;
}

double length_of(const std::vector<Segment>& pieces) {
    double sum = 0;
    for (const Segment& s : pieces) {
        sum += std::hypot(s.to.x - s.from.x, s.to.y - s.from.y);
    }
    return sum;
}

// The contours lie at their place on the board: a pad's parts are moved to its flash, while other
// areas already have board coordinates.
Contours shape_of_area(const Area& a) {
    if (a.pad) {
        return shape_of(a.pad->parts, a.at);
    }
    if (a.parts.size() == 1 && a.parts.front().dark) {
        return shape_of(a.parts.front().contour);
    }
    return shape_of(a.parts, {});
}

bool convex_area(const std::vector<ShapePart>& parts) {
    return parts.size() == 1 && parts.front().dark && is_convex(parts.front().contour);
}

}  // namespace

// The pen is a diameter in hundredths of a millimetre, so 20 gives a radius of 0.1 mm. The index
// refers to the survey's boxes, so the survey must be complete by now and outlive this object.
CopperLayer::CopperLayer(GerberWriter& out, const BoardSurvey& survey, double tolerance,
                         Dropped& notes, std::uint64_t most_clipped_points)
    : out_(out),
      tolerance_(tolerance),
      notes_(notes),
      index_(survey.clear_boxes),
      any_clear_(!survey.clear_boxes.empty()),
      pen_radius_(static_cast<double>(out.pen()) / 200),
      clipped_(most_clipped_points) {}

// A flash comes with both ends at one point. Every call uses up one clear number, even if nothing
// held is near.
void CopperLayer::clear_round(Point from, Point to, double diameter) {
    Clear c;
    c.round = true;
    c.from = from;
    c.to = to;
    c.radius = diameter / 2;
    clear(c);
}

void CopperLayer::stroke(Point from, Point to, double diameter) {
    if (clear_) {
        clear_round(from, to, diameter);
        return;
    }
    if (!any_clear_) {
        out_.stroke(from, to, diameter);
        return;
    }
    Bounds box;
    box.add(from, diameter / 2);
    box.add(to, diameter / 2);
    if (!near_clear(box)) {
        out_.stroke(from, to, diameter);
        return;
    }
    Held h;
    h.kind = Held::Kind::stroke;
    h.pieces = {{from, to}};
    h.whole = {from, to};
    h.diameter = diameter;
    hold(std::move(h));
}

void CopperLayer::flash(Point at, double diameter) {
    if (clear_) {
        clear_round(at, at, diameter);
        return;
    }
    Bounds box;
    box.add(at, diameter / 2);
    if (!any_clear_ || !near_clear(box)) {
        out_.flash(at, diameter);
        return;
    }
    Held h;
    h.kind = Held::Kind::flash;
    h.at = at;
    h.diameter = diameter;
    h.shape = swept_disc(at, at, diameter / 2, tolerance_);
    // A 1 mm flash and a 0.2 mm pen give an inset disc of radius 0.4. With a flash no wider than
    // the pen the inset stays empty, and what is left after a cut is drawn along its own edge.
    if (diameter / 2 > pen_radius_) {
        h.inset = swept_disc(at, at, diameter / 2 - pen_radius_, tolerance_);
    }
    hold(std::move(h));
}

void CopperLayer::area(const Area& area) {
    if (clear_) {
        Clear c;
        c.area = area;
        clear(c);
        return;
    }
    if (!any_clear_ || !near_clear(bounds_of(area))) {
        draw(area);
        return;
    }
    Held h;
    h.kind = Held::Kind::area;
    h.area = area;
    h.shape = shape_of_area(area);
    h.inset = inset_of(h.shape);
    hold(std::move(h));
}

void CopperLayer::full_circle(Point rightmost, double radius, double diameter) {
    out_.full_circle(rightmost, radius, diameter);
}

void CopperLayer::polarity(bool clear) {
    clear_ = clear;
}

bool CopperLayer::near_clear(const Bounds& box) {
    // Starting at clears_read_ leaves out the clear objects already read, which do not cut copper
    // that comes after them.
    index_.meeting(box, clears_read_, found_);
    return !found_.empty();
}

// Call it right after near_clear() has returned true: it takes the numbers from found_, which the
// next query overwrites, and needs at least one of them.
void CopperLayer::hold(Held h) {
    h.whole_area = area_of(h.shape);
    h.shape_points = points_of(h.shape);
    h.clears = found_;
    const std::uint64_t id = next_id_++;
    waits_.push({h.clears.front(), id});
    held_.emplace(id, std::move(h));
}

void CopperLayer::clear(Clear& c) {
    const std::uint32_t k = clears_read_++;
    // An object with clears 3 and 7 waits under 3, is cut there and queued again under 7, then is
    // cut, written and erased. The numbers increase, so an object queued again is not met twice in
    // this loop.
    while (!waits_.empty() && waits_.top().first <= k) {
        const std::uint64_t id = waits_.top().second;
        waits_.pop();
        Held& h = held_.at(id);
        take_away(h, c);
        if (++h.next < h.clears.size()) {
            waits_.push({h.clears[h.next], id});
        } else {
            write(h);
            held_.erase(id);
        }
    }
}

// The shape is kept in `c`, so all held objects cut by the same clear object share one
// computation.
const Contours& CopperLayer::shape_of_clear(Clear& c) const {
    if (!c.has_shape) {
        c.shape = c.round ? swept_disc(c.from, c.to, c.radius, tolerance_) : shape_of_area(c.area);
        c.has_shape = true;
    }
    return c.shape;
}

void CopperLayer::take_away(Held& h, Clear& c) {
    if (h.kind == Held::Kind::stroke) {
        if (h.pieces.empty()) {
            return;
        }
        // The centre line stays half the stroke's width off what is cleared.
        const double half = h.diameter / 2;
        // A 0.2 mm stroke beside a cleared disc of radius 0.5 keeps its centre line out of a zone
        // of radius 0.6.
        const Contours zone = c.round ? swept_disc(c.from, c.to, c.radius + half, tolerance_)
                                      : offset(shape_of_clear(c), half, tolerance_);
        clipped_.add(points_of(zone) + 2 * h.pieces.size());
        const double before = length_of(h.pieces);
        if (before == 0) {
            // A dot: gone where it lies within the zone.
            if (covers(zone, h.pieces.front().from)) {
                h.pieces.clear();
                h.cut = true;
            }
            return;
        }
        h.pieces = outside(h.pieces, zone);
        // The margin keeps rounding from counting as a cut; an uncut stroke is later written
        // whole, from its original ends.
        h.cut = h.cut || length_of(h.pieces) < before - 1e-9;
        return;
    }
    const Contours& shape = shape_of_clear(c);
    h.pending.insert(h.pending.end(), shape.begin(), shape.end());
    h.pending_points += points_of(shape);
    const Contours grown = c.round ? swept_disc(c.from, c.to, c.radius + pen_radius_, tolerance_)
                                   : offset(shape, pen_radius_, tolerance_);
    clipped_.add(points_of(shape) + points_of(grown));
    h.pending_grown.insert(h.pending_grown.end(), grown.begin(), grown.end());
    // A shape of 200 points is cut once 16384 clear points have gathered, one of 50000 points only
    // at 50000.
    if (h.pending_points >= std::max(kBatchPoints, h.shape_points)) {
        apply_pending(h);
    }
}

void CopperLayer::apply_pending(Held& h) {
    if (h.pending.empty()) {
        return;
    }
    // Counted before the work, so the limit stops a cut before it is made. The pending points
    // count twice, as there are two differences to take.
    clipped_.add(h.shape_points + points_of(h.inset) + 2 * h.pending_points);
    h.shape = difference(h.shape, h.pending);
    h.inset = difference(h.inset, h.pending_grown);
    h.pending.clear();
    h.pending_grown.clear();
    h.pending_points = 0;
    h.shape_points = points_of(h.shape);
}

// Call it once for each object: it moves the inset out, and the caller then drops the object.
void CopperLayer::write(Held& h) {
    if (h.kind == Held::Kind::stroke) {
        if (!h.cut) {
            out_.stroke(h.whole.from, h.whole.to, h.diameter);
            return;
        }
        for (const Segment& s : h.pieces) {
            out_.stroke(s.from, s.to, h.diameter);
        }
        return;
    }
    apply_pending(h);
    if (area_of(h.shape) > h.whole_area - kNoArea) {
        // Came near clear objects, and nothing of it was cleared.
        if (h.kind == Held::Kind::flash) {
            out_.flash(h.at, h.diameter);
        } else {
            draw(h.area);
        }
        return;
    }
    // What is left of a cut shape may have hollows or be in several pieces, so it is not passed as
    // convex. If nothing is left, nothing is drawn.
    write_drawing(pen_drawing(h.shape, std::move(h.inset), false), {});
}

void CopperLayer::finish() {
    // Any objects still here wait for a clear object that did not arrive; they are written in the
    // order they were held, with the cuts gathered so far.
    for (auto& [id, h] : held_) {
        write(h);
    }
    held_.clear();
    waits_ = {};
}

void CopperLayer::draw(const Area& area) {
    // Comparing bare pointers is enough, since the key in pads_ keeps the pad alive and its
    // address cannot pass to another. Map entries do not move either, so last_drawing_ stays valid
    // as pads are added.
    if (area.pad && area.pad.get() == last_pad_) {
        write_drawing(*last_drawing_, area.at);
        return;
    }
    if (area.pad) {
        auto it = pads_.find(area.pad);
        if (it == pads_.end()) {
            PadDrawing d;
            const long size = pad_size(*area.pad);
            if (size <= out_.pen()) {
                d.flash = size;
            } else {
                // Shaped about the origin, so that one drawing serves every flash, shifted to its
                // place.
                const Contours shape = shape_of(area.pad->parts, {});
                d = pen_drawing(shape, inset_of(shape), convex_area(area.pad->parts));
            }
            it = pads_.emplace(area.pad, std::move(d)).first;
        }
        last_pad_ = area.pad.get();
        last_drawing_ = &it->second;
        write_drawing(it->second, area.at);
        return;
    }
    const bool convex = convex_area(area.parts);
    const Contours shape = convex ? Contours{area.parts.front().contour} : shape_of_area(area);
    write_drawing(pen_drawing(shape, inset_of(shape), convex), {});
}

Contours CopperLayer::inset_of(const Contours& shape) const {
    return offset(shape, -pen_radius_, tolerance_);
}

CopperLayer::PadDrawing CopperLayer::pen_drawing(const Contours& shape, Contours inset,
                                                 bool convex) const {
    PadDrawing d;
    if (shape.empty()) {
        return d;
    }
    d.contours = std::move(inset);
    // The pen does not fit inside at all, so its centre follows the edge itself and the copper
    // comes out wider by the pen's radius.
    if (d.contours.empty()) {
        d.contours = shape;
        d.notes.push_back(kNarrowShapes);
        return d;
    }
    if (convex) {
        return d;  // it loses only the roundings of its corners
    }
    // The pen going round the inset outline covers it grown by the radius: a piece of the shape
    // left out of that, larger than a corner's rounding, is narrower than the pen. Only when so
    // much is left out in all are the pieces looked for.
    const double smallest = pen_radius_ * pen_radius_;
    // With a radius of 0.1 the limit is 0.01 mm². A square corner leaves about 0.0021 uncovered,
    // so the four of a rectangle, about 0.0086, do not start the search.
    if (area_of(shape) - grown_area(d.contours, pen_radius_) > smallest) {
        const Contours covered = offset(d.contours, pen_radius_, tolerance_);
        for (Contour& piece : difference(shape, covered)) {
            if (area_of(piece) > smallest) {
                d.contours.push_back(std::move(piece));
                d.notes.push_back(kNarrowParts);
            }
        }
    }
    return d;
}

void CopperLayer::write_drawing(const PadDrawing& d, Point shift) {
    if (d.flash >= 0) {
        out_.flash(shift, static_cast<double>(d.flash) / 100);
    } else {
        for (const Contour& c : d.contours) {
            out_.contour(c, shift);
        }
    }
    // Counted at each drawing: a pad with two narrow parts, flashed ten times, adds 20.
    for (const char* note : d.notes) {
        notes_.count(note);
    }
}

}  // namespace mirtak
