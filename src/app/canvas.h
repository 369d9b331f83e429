#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>

#include "app/footprints.h"

class QPainter;

namespace mirtak {

// A picture with the drawing state of a window canvas: the pen's colour and width, and its current
// position, which the next line starts from (QPainter keeps no such position between calls).
// Outside a painting session each drawing opens a painter of its own; a session keeps one painter
// open for everything drawn while it lives, which is what a picture of many thousand lines needs.
// Short wide lines and small arcs well inside the picture are drawn from the pixels the painter
// covered for the same drawing once (Footprints), pixel for pixel what it would draw.
// Each drawing adds the box it may have touched to the picture's changed area, so that a window
// showing the picture repaints only that area and not all it shows.
class Canvas {
  public:
    // One painter for the canvas's drawings from here to the session's end, moving to the new
    // picture when the picture is recreated meanwhile. Sessions do not nest.
    class PaintingSession {
      public:
        explicit PaintingSession(Canvas& canvas);
        ~PaintingSession();
        PaintingSession(const PaintingSession&) = delete;
        PaintingSession& operator=(const PaintingSession&) = delete;

      private:
        Canvas& canvas_;
    };

    Canvas();
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // A white picture of that size, with a fresh pen: black, 1 pixel wide, at (0, 0).
    void create(int width, int height);
    void fill_white();
    void set_pen(QColor colour, int width);
    void move_to(QPoint point);
    // A line from the pen's position to `point`, leaving out the last pixel when the pen is one
    // pixel wide (a wide pen draws its dot when the two are the same point); the pen then stands at
    // `point`.
    void line_to(QPoint point);
    // An elliptic arc: the ellipse inscribed in the box with opposite corners `corner` and
    // `other_corner` (its right and bottom edges outside the box), drawn counter-clockwise on the
    // picture from the radial through `start` to the radial through `end`, both radials from the
    // box's centre. When the two radials are one, the arc sweeps `same_radial_sweep` degrees from
    // it: the whole ellipse unless the caller knows the arc to be short. The pen does not move.
    void arc(QPoint corner, QPoint other_corner, QPoint start, QPoint end,
             double same_radial_sweep = 360);
    // An open path through the points with the current pen; the pen's position is not changed.
    void polyline(const QPoint* points, int count);
    // `source` scaled by `zoom` into the top-left corner, pixel for pixel by nearest neighbour.
    void draw_scaled(const QImage& source, double zoom);

    const QImage& picture() const { return picture_; }
    // The part of the picture drawn on (or all of it, recreated or filled) since the last call,
    // and from here an empty area again; empty when nothing was drawn.
    QRect take_changed();
    QPoint pen_position() const { return pen_position_; }
    QColor pen_colour() const { return pen_colour_; }
    int pen_width() const { return pen_width_; }

  private:
    // Runs `draw` with the session's painter, or with one opened for it alone; the painter's pen
    // is the canvas's.
    template <typename Draw>
    void paint(Draw draw);
    void begin_session_painter();
    // Draws `key` at `at` from its footprint, in the pen's colour, when it is small and lies well
    // inside the picture; false, having drawn nothing, when the painter has to draw it.
    template <typename Draw>
    bool stamped(const Footprints::Key& key, QPoint at, QRect extent, const Draw& draw);
    // The painter's pen for the canvas's colour and width.
    const QPen& pen();
    // `box` may have been drawn on by the pen, which reaches `reach` pixels beyond it.
    void changed(QRect box, int reach);

    QImage picture_;
    QPoint pen_position_{0, 0};
    QColor pen_colour_{0, 0, 0};
    int pen_width_ = 1;
    // The painter's pen for the colour and width above, built when a painter first needs it after
    // a change of either.
    std::optional<QPen> pen_;
    std::unique_ptr<QPainter> session_painter_;
    // What was drawn on since the last take_changed.
    QRect changed_;
    Footprints footprints_;
};

}  // namespace mirtak
