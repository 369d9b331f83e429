/*
 * Sees the button's events before the button does and sets the stop flag on a left release inside
 * a pressed, enabled button. At that moment isDown() still tells of the press.
 */
#include "ui/stop_on_release.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace mirtak {

StopOnRelease::StopOnRelease(QAbstractButton& button, std::atomic<bool>& stop_flag)
    : QObject(&button), button_(button), stop_flag_(stop_flag) {
    button_.installEventFilter(this);
}

bool StopOnRelease::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &button_ && event->type() == QEvent::MouseButtonRelease && button_.isDown() &&
        button_.isEnabled()) {
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton &&
            button_.rect().contains(release->position().toPoint())) {
            stop_flag_.store(true);
        }
    }
    // The release is passed on, so the button still makes its click.
    return false;
}

}  // namespace mirtak
