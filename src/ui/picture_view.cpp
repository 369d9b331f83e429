#include "ui/picture_view.h"

#include <QPaintEvent>
#include <QPainter>

namespace mirtak {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::set_picture(const QImage* picture) {
    picture_ = picture;
    shown_key_ = 0;
    update();
}

void PictureView::follow() {
    if (picture_ != nullptr && picture_->cacheKey() != shown_key_) {
        shown_key_ = picture_->cacheKey();
        update();
    }
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (picture_ != nullptr && !picture_->isNull()) {
        painter.drawImage(event->rect().topLeft(), *picture_, event->rect());
    }
    shown_key_ = picture_ != nullptr ? picture_->cacheKey() : 0;
}

}  // namespace mirtak
