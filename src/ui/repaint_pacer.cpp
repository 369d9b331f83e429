/*
 * Switches a widget's updates off at each change and back on in repaint_now(), which runs at once
 * or from the single-shot later_. Changes made while later_ is pending share its one repaint.
 */
#include "ui/repaint_pacer.h"

#include <QWidget>

namespace mirtak {

RepaintPacer::RepaintPacer(QWidget& widget, std::chrono::milliseconds interval)
    : QObject(&widget), widget_(widget), interval_(interval) {
    later_.setSingleShot(true);
    connect(&later_, &QTimer::timeout, this, [this] { repaint_now(); });
}

void RepaintPacer::change(const std::function<void()>& change) {
    widget_.setUpdatesEnabled(false);
    change();
    if (later_.isActive()) {
        return;
    }
    // The first change counts as a full interval and repaints at once. With an interval of 100 ms
    // and a repaint 30 ms ago, later_ waits 70 ms.
    const auto since = std::chrono::milliseconds(since_repaint_.isValid() ? since_repaint_.elapsed()
                                                                          : interval_.count());
    if (since >= interval_) {
        repaint_now();
    } else {
        later_.start(interval_ - since);
    }
}

// Turning the updates back on schedules the repaint with the event loop's next paint.
void RepaintPacer::repaint_now() {
    widget_.setUpdatesEnabled(true);
    since_repaint_.start();
}

}  // namespace mirtak
