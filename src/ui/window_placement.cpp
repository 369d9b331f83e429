#include "ui/window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>

namespace mirtak {

namespace {

// A room narrower or lower than this holds no useful window: the window then stays its size.
constexpr int kLeastRoom = 120;

// `r` moved (not resized) so that as much of it as fits lies inside `area`, its top-left corner
// kept inside when it is larger.
QRect kept_inside(QRect r, const QRect& area) {
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

}  // namespace

QRect beside(QSize outer, const QRect& main, const QRect& screen) {
    const QSize size = outer.boundedTo(screen.size());
    const int room_right = screen.right() - main.right();
    const int room_left = main.left() - screen.left();
    const int room_below = screen.bottom() - main.bottom();
    const std::array<QRect, 3> sides{
        QRect(QPoint(main.right() + 1, main.top()), size),
        QRect(QPoint(main.left() - size.width(), main.top()), size),
        QRect(QPoint(main.left(), main.bottom() + 1), size),
    };
    // Each side keeps its distance from the main window and slides along it onto the screen.
    const auto along = [&screen](QRect r, bool vertical) {
        const QRect moved = kept_inside(r, screen);
        return vertical ? QRect(QPoint(r.left(), moved.top()), r.size())
                        : QRect(QPoint(moved.left(), r.top()), r.size());
    };
    for (int side = 0; side < 3; ++side) {
        const QRect r = along(sides[side], side < 2);
        if (screen.contains(r)) {
            return r;
        }
    }
    // No side has the room: the window is narrowed into the widest room beside the main window,
    // or made lower below it.
    if (std::max(room_right, room_left) >= kLeastRoom &&
        std::max(room_right, room_left) >= room_below) {
        const bool right = room_right >= room_left;
        const int width = std::min(size.width(), right ? room_right : room_left);
        const int x = right ? main.right() + 1 : main.left() - width;
        return along(QRect(x, main.top(), width, size.height()), true);
    }
    if (room_below >= kLeastRoom) {
        const int height = std::min(size.height(), room_below);
        return along(QRect(main.left(), main.bottom() + 1, size.width(), height), false);
    }
    return kept_inside(QRect(sides[0].topLeft(), size), screen);
}

void place_beside(QWidget& window, const QWidget& main) {
    const QScreen* screen = main.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect frame = window.frameGeometry();
    const QSize margins = frame.size() - window.size();
    const QRect outer = beside(frame.size(), main.frameGeometry(), screen->availableGeometry());
    window.resize(outer.size() - margins);
    window.move(outer.topLeft());
}

}  // namespace mirtak
