#include "app/canvas.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace mirtak {

namespace {

// Wide pens end and join round, as the wide pens of the window system this picture mirrors do.
QPen wide_pen(QColor colour, int width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

void Canvas::create(int width, int height) {
    picture_ = QImage(width, height, QImage::Format_RGB32);
    fill_white();
}

void Canvas::fill_white() {
    if (!picture_.isNull()) {
        picture_.fill(Qt::white);
    }
}

void Canvas::set_pen(QColor colour, int width) {
    pen_colour_ = colour;
    pen_width_ = width;
}

void Canvas::move_to(QPoint point) {
    pen_position_ = point;
}

void Canvas::line_to(QPoint point) {
    if (!picture_.isNull()) {
        QPainter painter(&picture_);
        painter.setPen(wide_pen(pen_colour_, pen_width_));
        // A line of no length still leaves the pen's round dot: a drilled hole is marked by a line
        // from where the trace last drew, which is usually the hole itself.
        if (point == pen_position_) {
            painter.drawPoint(point);
        } else {
            painter.drawLine(pen_position_, point);
        }
    }
    pen_position_ = point;
}

void Canvas::polyline(const QPoint* points, int count) {
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(&picture_);
    painter.setPen(wide_pen(pen_colour_, pen_width_));
    painter.drawPolyline(points, count);
}

void Canvas::draw_scaled(const QImage& source, double zoom) {
    if (picture_.isNull() || source.isNull()) {
        return;
    }
    const int w = static_cast<int>(std::nearbyint(source.width() * zoom));
    const int h = static_cast<int>(std::nearbyint(source.height() * zoom));
    QPainter painter(&picture_);
    painter.drawImage(QRect(0, 0, w, h), source);
}

}  // namespace mirtak
