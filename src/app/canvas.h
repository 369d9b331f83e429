#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

namespace mirtak {

// A picture with the drawing state of a window canvas: the pen's colour and width, and its current
// position, which the next line starts from (QPainter keeps no such position between calls).
class Canvas {
  public:
    void create(int width, int height);  // a white picture of that size
    void fill_white();
    void set_pen(QColor colour, int width);
    void move_to(QPoint point);
    // A line from the pen's position to `point` (a dot of the pen's width when they are the same
    // point); the pen then stands at `point`.
    void line_to(QPoint point);
    // An open path through the points with the current pen; the pen's position is not changed.
    void polyline(const QPoint* points, int count);
    // `source` scaled by `zoom` into the top-left corner, pixel for pixel by nearest neighbour.
    void draw_scaled(const QImage& source, double zoom);

    const QImage& picture() const { return picture_; }
    QPoint pen_position() const { return pen_position_; }
    QColor pen_colour() const { return pen_colour_; }
    int pen_width() const { return pen_width_; }

  private:
    QImage picture_;
    QPoint pen_position_{0, 0};
    QColor pen_colour_{0, 0, 0};
    int pen_width_ = 1;
};

}  // namespace mirtak
