#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace mirtak {

// Where a window of the outer size `outer` goes beside the main window's outer rectangle `main`,
// wholly inside `screen`, so that it never covers the main window and its STOP buttons: right of
// it, else left of it, else below it, level with its top (or its left edge below). Where none of
// these has the room, the window is narrowed (or made lower, below) to the widest room there is;
// on a screen that has no room beside the main window at all it is only kept on the screen.
QRect beside(QSize outer, const QRect& main, const QRect& screen);

// Moves and resizes `window`, frame included, to beside() the main window on the main window's
// screen.
void place_beside(QWidget& window, const QWidget& main);

}  // namespace mirtak
