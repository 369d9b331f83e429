/*
 * Carries changes from a canvas to the screen in two stages: follow() turns the changed rectangle
 * into an update request, and paintEvent() later copies that part from the canvas's current
 * picture.
 */
#include "ui/picture_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "app/canvas.h"

namespace mirtak {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Qt no longer erases the background, so paintEvent() has to fill its whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::set_canvas(Canvas* canvas) {
    canvas_ = canvas;
    if (canvas_ != nullptr) {
        // The result is ignored because the update() below repaints everything anyway.
        canvas_->take_changed();
        shown_size_ = canvas_->picture().size();
    }
    update();
}

void PictureView::follow() {
    if (canvas_ == nullptr) {
        return;
    }
    const QRect changed = canvas_->take_changed();
    if (canvas_->picture().size() != shown_size_) {
        shown_size_ = canvas_->picture().size();
        update();
    } else if (!changed.isEmpty()) {
        update(changed);
    }
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (canvas_ != nullptr && !canvas_->picture().isNull()) {
        painter.drawImage(event->rect().topLeft(), canvas_->picture(), event->rect());
    }
}

}  // namespace mirtak
