/*
 * Sets the font, fits captions to it and centres windows. Fitting measures the text in the
 * widget's current font, so the font has to be set first.
 */
#include "ui/window_look.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace mirtak {

QFont window_font() {
    QFont f;
    f.setFamilies({"Liberation Sans", "DejaVu Sans"});
    f.setPixelSize(11);
    return f;
}

void fit_label(QLabel& label) {
    const int right = label.geometry().right();
    label.adjustSize();
    if (label.alignment() & Qt::AlignRight) {
        // right() is left + width - 1, hence the + 1: a label at x = 10, 50 wide, ends at 59;
        // shrunk to 30 it moves to x = 30 and still ends at 59.
        label.move(right - label.width() + 1, label.y());
    }
}

void fit_captions(QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // Picture labels and empty ones keep their laid-out size.
        if (label->pixmap().isNull() && !label->text().isEmpty()) {
            fit_label(*label);
        }
    }
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
        if (!box->text().isEmpty() && box->sizeHint().width() > box->width()) {
            box->resize(box->sizeHint().width(), box->height());
        }
    }
}

void centre(QWidget& window, const QWidget* owner) {
    QRect area;
    if (owner != nullptr && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

}  // namespace mirtak
