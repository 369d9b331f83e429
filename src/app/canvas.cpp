#include "app/canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace mirtak {

namespace {

// Wide pens end and join round, as the wide pens of the window system this picture mirrors do.
QPen pen_of(QColor colour, int width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

constexpr double kDegreesPerTurn = 360;

// The kinds of drawing whose footprints are kept.
constexpr int kWideLine = 1;
constexpr int kArc = 2;
// How far inside the picture's edges a drawing has to lie to be drawn from its footprint.
constexpr int kEdgeRoom = 2;
// How far past its points and half its pen's width the painter may set a pixel: a pixel whose
// centre lies on the pen's edge, and a round cap's rounding.
constexpr int kPainterSlack = 2;

// The box with corners `a` and `b`, both inside it.
QRect box_of(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// The painter's angle, in degrees, of the point where a radial in the direction (dx, dy) from the
// centre (picture Y down) meets the ellipse of semi-axes a and b. The painter measures an
// ellipse's angles on the circle the ellipse is stretched from, not along the radial: the point at
// angle t is (a cos t, b sin t), so t is the angle of (b dx, a dy) rather than of (dx, dy).
double painter_angle(double dx, double dy, double a, double b) {
    const double up = -dy;
    const double t = a > 0 && b > 0 ? std::atan2(a * up, b * dx) : std::atan2(up, dx);
    return t * 180 / std::numbers::pi;
}

}  // namespace

Canvas::Canvas() = default;

Canvas::~Canvas() = default;

Canvas::PaintingSession::PaintingSession(Canvas& canvas) : canvas_(canvas) {
    canvas_.session_painter_ = std::make_unique<QPainter>();
    canvas_.begin_session_painter();
}

Canvas::PaintingSession::~PaintingSession() {
    canvas_.session_painter_.reset();
}

void Canvas::begin_session_painter() {
    if (!picture_.isNull()) {
        session_painter_->begin(&picture_);
    }
}

template <typename Draw>
void Canvas::paint(Draw draw) {
    if (session_painter_ && session_painter_->isActive()) {
        session_painter_->setPen(pen());
        draw(*session_painter_);
        return;
    }
    QPainter painter(&picture_);
    painter.setPen(pen());
    draw(painter);
}

void Canvas::create(int width, int height) {
    // A session's painter paints the picture it began on: it moves to the new one.
    if (session_painter_ && session_painter_->isActive()) {
        session_painter_->end();
    }
    picture_ = QImage(width, height, QImage::Format_RGB32);
    if (session_painter_) {
        begin_session_painter();
    }
    fill_white();
    set_pen(QColor(0, 0, 0), 1);
    pen_position_ = QPoint(0, 0);
}

void Canvas::fill_white() {
    if (!picture_.isNull()) {
        picture_.fill(Qt::white);
        changed_ = picture_.rect();
    }
}

void Canvas::changed(QRect box, int reach) {
    changed_ |= box.adjusted(-reach, -reach, reach, reach) & picture_.rect();
}

QRect Canvas::take_changed() {
    return std::exchange(changed_, QRect());
}

void Canvas::set_pen(QColor colour, int width) {
    if (colour != pen_colour_ || width != pen_width_) {
        pen_colour_ = colour;
        pen_width_ = width;
        pen_.reset();
    }
}

void Canvas::move_to(QPoint point) {
    pen_position_ = point;
}

void Canvas::line_to(QPoint point) {
    const QPoint from = pen_position_;
    pen_position_ = point;
    if (picture_.isNull()) {
        return;
    }
    // A wide line of no length still leaves the pen's round dot: a drilled hole is marked by a
    // line from where the trace last drew, which is usually the hole itself.
    if (pen_width_ > 1) {
        const QPoint length = point - from;
        const auto draw = [length](QPainter& painter, QPoint at) {
            if (length.isNull()) {
                painter.drawPoint(at);
            } else {
                painter.drawLine(at, at + length);
            }
        };
        const Footprints::Key key{kWideLine, pen_width_, {length.x(), length.y()}};
        const QRect extent(QPoint(std::min(length.x(), 0), std::min(length.y(), 0)),
                           QPoint(std::max(length.x(), 0), std::max(length.y(), 0)));
        if (!stamped(key, from, extent, draw)) {
            paint([&](QPainter& painter) { draw(painter, from); });
            changed(extent.translated(from), pen_width_ / 2 + kPainterSlack);
        }
        return;
    }
    // The window system's thin lines leave out their last pixel, whichever way they run (so one
    // of no length draws nothing); the painter's thin lines end where their direction says. The
    // painter draws both ends, and the last pixel is then put back as it was.
    if (point == from) {
        return;
    }
    const bool inside = picture_.valid(point);
    const QRgb before = inside ? picture_.pixel(point) : 0;
    paint([&](QPainter& painter) { painter.drawLine(from, point); });
    if (inside) {
        picture_.setPixel(point, before);
    }
    changed(box_of(from, point), kPainterSlack);
}

void Canvas::polyline(const QPoint* points, int count) {
    if (picture_.isNull()) {
        return;
    }
    paint([&](QPainter& painter) { painter.drawPolyline(points, count); });
    for (int i = 0; i < count; ++i) {
        changed(box_of(points[i], points[i > 0 ? i - 1 : i]), pen_width_ / 2 + kPainterSlack);
    }
}

void Canvas::arc(QPoint corner, QPoint other_corner, QPoint start, QPoint end,
                 double same_radial_sweep) {
    if (picture_.isNull()) {
        return;
    }
    const int left = std::min(corner.x(), other_corner.x());
    const int right = std::max(corner.x(), other_corner.x());
    const int top = std::min(corner.y(), other_corner.y());
    const int bottom = std::max(corner.y(), other_corner.y());
    const QPoint box_corner(left, top);
    const QPoint box_size(right - left, bottom - top);
    const QPoint start_in_box = start - box_corner;
    const QPoint end_in_box = end - box_corner;
    const auto draw = [=](QPainter& painter, QPoint at) {
        // The box's pixels run from left to right - 1 and from top to bottom - 1; the painter puts
        // pixel i's centre at i + 0.5, so the ellipse through the outer pixels' centres is this
        // one.
        const double a = std::max(box_size.x() - 1, 0) / 2.0;
        const double b = std::max(box_size.y() - 1, 0) / 2.0;
        const QRectF ellipse(at.x() + 0.5, at.y() + 0.5, 2 * a, 2 * b);
        // The radials start at the box's centre, in the points' own coordinates.
        const double centre_x = box_size.x() / 2.0;
        const double centre_y = box_size.y() / 2.0;
        const double from =
            painter_angle(start_in_box.x() - centre_x, start_in_box.y() - centre_y, a, b);
        const double to = painter_angle(end_in_box.x() - centre_x, end_in_box.y() - centre_y, a, b);
        double span = std::fmod(to - from + kDegreesPerTurn, kDegreesPerTurn);
        if (span == 0) {
            span = same_radial_sweep;
        }
        // The painter's own arc strokes this path, but from whole sixteenths of a degree, which
        // turns a hair of a large ellipse into the whole of it; the path takes the angles as they
        // are.
        QPainterPath path;
        path.arcMoveTo(ellipse, from);
        path.arcTo(ellipse, from, span);
        painter.strokePath(path, painter.pen());
    };
    const Footprints::Key key{kArc,
                              pen_width_,
                              {box_size.x(), box_size.y(), start_in_box.x(), start_in_box.y(),
                               end_in_box.x(), end_in_box.y()},
                              same_radial_sweep};
    if (!stamped(key, box_corner, QRect(QPoint(0, 0), box_size), draw)) {
        paint([&](QPainter& painter) { draw(painter, box_corner); });
        changed(QRect(box_corner, box_corner + box_size), pen_width_ / 2 + kPainterSlack);
    }
}

template <typename Draw>
bool Canvas::stamped(const Footprints::Key& key, QPoint at, QRect extent, const Draw& draw) {
    // A footprint says which pixels the pen covers, not how a pen that shows through blends.
    if (!Footprints::small(key) || pen_colour_.alpha() != 255) {
        return false;
    }
    const Footprints::Footprint* footprint = footprints_.find(key);
    if (footprint == nullptr) {
        footprint = &footprints_.add(key, pen(), extent, draw);
    }
    // Near the picture's edges the painter clips what it draws, and may then draw it otherwise.
    if (!picture_.rect()
             .adjusted(kEdgeRoom, kEdgeRoom, -kEdgeRoom, -kEdgeRoom)
             .contains(footprint->box.translated(at))) {
        return false;
    }
    const QRgb colour = pen_colour_.rgb();
    uchar* const bits = picture_.bits();
    const qsizetype row = picture_.bytesPerLine();
    for (const QPoint pixel : footprint->pixels) {
        const QPoint p = at + pixel;
        reinterpret_cast<QRgb*>(bits + p.y() * row)[p.x()] = colour;
    }
    changed(footprint->box.translated(at), 0);
    return true;
}

const QPen& Canvas::pen() {
    if (!pen_) {
        pen_ = pen_of(pen_colour_, pen_width_);
    }
    return *pen_;
}

void Canvas::draw_scaled(const QImage& source, double zoom) {
    if (picture_.isNull() || source.isNull()) {
        return;
    }
    const int w = static_cast<int>(std::nearbyint(source.width() * zoom));
    const int h = static_cast<int>(std::nearbyint(source.height() * zoom));
    paint([&](QPainter& painter) { painter.drawImage(QRect(0, 0, w, h), source); });
    changed(QRect(0, 0, w, h), 0);
}

}  // namespace mirtak
