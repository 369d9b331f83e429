/*
 * Paints every picture with QPainter at the moment it is asked for, keeping nothing between calls.
 * The small icons use fixed pixel grids, the about picture takes its size from the caller, and the
 * program icon is drawn on a 128-unit grid scaled to several sizes. Later shapes cover earlier
 * ones, so the order of the drawing calls is the stacking order, and a pen or brush stays in force
 * until the next one is set.
 */
#include "ui/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace mirtak {

namespace {

constexpr int kIconSize = 24;
const QColor kArrowFill(40, 90, 170);
const QColor kOutline(30, 30, 30);
const QColor kFolder(230, 180, 60);

// A new QPixmap has undefined content, so it is cleared before any shape is drawn on it.
QPixmap blank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

}  // namespace

QIcon arrow_icon(Arrow direction) {
    QPixmap p = blank(kIconSize, kIconSize);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    // An arrow pointing up, turned to its direction about the icon's centre.
    const QPolygonF up({{12, 2}, {22, 12}, {16, 12}, {16, 22}, {8, 22}, {8, 12}, {2, 12}});
    // The painter applies the last transform added first: a point is moved by -12, rotated, then
    // moved back. For Right, the tip (12, 2) becomes (0, -10), turns clockwise to (10, 0) and
    // lands at (22, 12).
    painter.translate(12, 12);
    switch (direction) {
        case Arrow::Up:
            break;
        case Arrow::Right:
            painter.rotate(90);
            break;
        case Arrow::Down:
            painter.rotate(180);
            break;
        case Arrow::Left:
            painter.rotate(270);
            break;
    }
    painter.translate(-12, -12);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(kArrowFill);
    painter.drawPolygon(up);
    return QIcon(p);
}

QIcon folder_icon() {
    QPixmap p = blank(16, 16);
    QPainter painter(&p);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(kFolder);
    painter.drawPolygon(QPolygonF({{1, 3}, {6, 3}, {8, 5}, {14, 5}, {14, 13}, {1, 13}}));
    painter.setBrush(kFolder.lighter(120));
    // The front flap shares the back's bottom corners and covers its lower part.
    painter.drawPolygon(QPolygonF({{1, 13}, {3, 7}, {15, 7}, {14, 13}}));
    return QIcon(p);
}

QIcon load_icon() {
    QPixmap p = blank(16, 16);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(2.5, 1.5, 9, 12));
    painter.setPen(QPen(kOutline, 0.8));
    // Gives three text lines, at 4.5, 7 and 9.5; the next value, 12, ends the loop.
    for (double y = 4.5; y < 12; y += 2.5) {
        painter.drawLine(QPointF(4.5, y), QPointF(9.5, y));
    }
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(QColor(40, 150, 60));
    painter.drawPolygon(QPolygonF({{10, 8}, {15, 11.5}, {10, 15}}));
    return QIcon(p);
}

QIcon save_icon() {
    QPixmap p = blank(16, 16);
    QPainter painter(&p);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(kArrowFill);
    painter.drawRect(1, 1, 13, 13);
    painter.setBrush(Qt::white);
    painter.drawRect(4, 1, 7, 5);
    painter.setBrush(QColor(200, 200, 200));
    painter.drawRect(3, 9, 9, 5);
    return QIcon(p);
}

QPixmap about_picture(int width, int height) {
    QPixmap p(width, height);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor steel(90, 100, 115);
    // A three-axis gantry seen from the front: the table, two uprights, the bridge, the Z carriage
    // with its tool, and a drawn path on the table.
    const int base = height - 18;
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(QColor(210, 200, 180));
    painter.drawRect(20, base, width - 40, 10);
    painter.setBrush(steel);
    // The uprights stretch with the height, from 30 down to the table top; the bridge, drawn next,
    // covers their upper 4 pixels.
    painter.drawRect(40, 30, 10, base - 30);
    painter.drawRect(width - 50, 30, 10, base - 30);
    painter.drawRect(34, 22, width - 68, 12);
    painter.setBrush(steel.lighter(140));
    // Half of the 28-pixel carriage is taken off to centre it: at width 200 it starts at 86 and
    // the tool tip is at x 100.
    const int carriage_x = width / 2 - 14;
    painter.drawRect(carriage_x, 14, 28, 40);
    painter.setBrush(QColor(180, 180, 190));
    painter.drawRect(carriage_x + 10, 54, 8, 22);
    painter.setBrush(kOutline);
    painter.drawPolygon(QPolygonF(
        {{carriage_x + 10.0, 76.0}, {carriage_x + 18.0, 76.0}, {carriage_x + 14.0, 84.0}}));
    QPainterPath path;
    path.moveTo(70, base - 2);
    // The curve ends below the tool's x; its y follows the height while the tip stays at 84, so
    // the two meet at height 118.
    path.cubicTo(110, base - 30, 150, base + 6, carriage_x + 14, base - 16);
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    // Without this the area under the open curve would be filled with the tool tip's brush.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(QPen(QColor(0, 128, 0)));
    QFont f = painter.font();
    f.setBold(true);
    f.setPixelSize(13);
    painter.setFont(f);
    painter.drawText(QRect(0, 0, width - 8, 20), Qt::AlignRight | Qt::AlignVCenter,
                     "Mirtak-cnc 7.3");
    return p;
}

QIcon program_icon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap p = blank(size, size);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        // Everything below is in 128-unit coordinates, pen widths included: at size 32 the factor
        // is 0.25, and the 3-unit line becomes 0.75 pixel wide.
        painter.scale(size / 128.0, size / 128.0);
        painter.setPen(Qt::NoPen);
        // Sets only the brush, so the outline depends on the pen in force at the call; a radius of
        // 0 gives square corners.
        const auto box = [&painter](QRectF r, qreal radius, const char* colour) {
            painter.setBrush(QColor(colour));
            painter.drawRoundedRect(r, radius, radius);
        };
        box({6, 70, 116, 46}, 6, "#37474f");
        painter.setBrush(QColor("#eceff1"));
        painter.drawPolygon(QPolygonF({{18, 80}, {110, 80}, {104, 108}, {24, 108}}));
        painter.setPen(QPen(QColor("#1e88e5"), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({{34, 100}, {50, 88}, {66, 98}, {82, 86}, {92, 94}}));
        // The boxes that follow would otherwise be outlined with the blue path pen.
        painter.setPen(Qt::NoPen);
        box({10, 30, 10, 80}, 3, "#90a4ae");
        box({108, 30, 10, 80}, 3, "#90a4ae");
        box({6, 22, 116, 14}, 4, "#ff8f00");
        // Shades the lowest 3 units of the bridge, which spans 22 to 36.
        box({6, 33, 116, 3}, 0, "#e65100");
        box({76, 14, 26, 44}, 4, "#546e7a");
        box({80, 18, 18, 8}, 2, "#cfd8dc");
        painter.setBrush(QColor("#263238"));
        painter.drawPolygon(QPolygonF({{85, 58}, {93, 58}, {93, 78}, {89, 88}, {85, 78}}));
        painter.setBrush(QColor("#1e88e5"));
        // Centred under the tool, with its top at 88.5, just below the tip at 88.
        painter.drawEllipse(QPointF(89, 91), 2.5, 2.5);
        painter.end();
        icon.addPixmap(p);
    }
    return icon;
}

}  // namespace mirtak
