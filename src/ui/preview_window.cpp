#include "ui/preview_window.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QWindow>

#include "ui/window_placement.h"
#include "ui_TForm2.h"

namespace mirtak {

namespace {

constexpr int kOuterWidth = 300;
constexpr int kOuterHeight = 200;

}  // namespace

TForm2::TForm2(PreviewForm& model, Canvas& picture, QWidget* owner)
    : QWidget(owner, Qt::Window), model_(model), ui_(std::make_unique<Ui::TForm2>()) {
    ui_->setupUi(this);
    ui_->Image1->set_canvas(&picture);
    // Created hidden, with its window, so that the first preview is made at the size the window
    // will show it at. Not through winId(), which would mark it native and, with it, make every
    // other child of the main window a native window of its own, each repainted and flushed
    // apart.
    create();
    learn_frame();
    const QSize client = client_at_outer_size();
    resize(client);
    model_.width = client.width();
    model_.height = client.height();
}

TForm2::~TForm2() = default;

// The frame's size is known as soon as the window exists where the platform frames windows itself,
// but under a window manager only while the window is shown and managed: it is kept from then on.
void TForm2::learn_frame() {
    if (const QWindow* w = windowHandle()) {
        const QMargins frame = w->frameMargins();
        if (!frame.isNull()) {
            frame_ = QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        }
    }
}

QSize TForm2::client_at_outer_size() const {
    return QSize(kOuterWidth, kOuterHeight) - frame_;
}

void TForm2::show_at_outer_size() {
    learn_frame();
    resize(client_at_outer_size());
    show();
    // Shown, the window may have learnt its frame.
    learn_frame();
    resize(client_at_outer_size());
    place_beside(*this, *parentWidget());
}

void TForm2::follow() {
    if (model_.visible && !isVisible()) {
        show_at_outer_size();
    } else if (!model_.visible && isVisible()) {
        hide();
    }
    if (model_.focused && !focus_given_ && isVisible()) {
        raise();
        activateWindow();
    }
    focus_given_ = model_.focused;
    // Each new preview comes to the front, over whatever window has been raised since.
    if (model_.drawings != drawings_shown_ && isVisible()) {
        raise();
        drawings_shown_ = model_.drawings;
    }
    if (model_.caption != caption_shown_) {
        caption_shown_ = model_.caption;
        setWindowTitle(QString::fromStdString(caption_shown_));
    }
    ui_->Image1->follow();
}

void TForm2::resizeEvent(QResizeEvent* /*event*/) {
    ui_->Image1->setGeometry(rect());
    model_.width = width();
    model_.height = height();
}

void TForm2::closeEvent(QCloseEvent* event) {
    model_.visible = false;
    event->accept();
}

void TForm2::hideEvent(QHideEvent* event) {
    // A preview asked for while the window is hidden makes its picture before the window shows
    // again at its outer size: at the size it will show it at, the picture fills it and no more.
    if (!event->spontaneous()) {
        learn_frame();
        const QSize next = client_at_outer_size();
        model_.width = next.width();
        model_.height = next.height();
    }
    QWidget::hideEvent(event);
}

void TForm2::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        model_.focused = false;
    }
    QWidget::changeEvent(event);
}

}  // namespace mirtak
