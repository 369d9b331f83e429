#include "ui/preview_window.h"

#include <QCloseEvent>

#include "ui/window_look.h"
#include "ui_TForm2.h"

namespace mirtak {

namespace {

constexpr int kOuterWidth = 300;
constexpr int kOuterHeight = 200;

}  // namespace

TForm2::TForm2(PreviewForm& model, const Canvas& picture, QWidget* owner)
    : QWidget(owner, Qt::Window), model_(model), ui_(std::make_unique<Ui::TForm2>()) {
    ui_->setupUi(this);
    ui_->Image1->set_picture(&picture.picture());
    resize(kOuterWidth, kOuterHeight);
}

TForm2::~TForm2() = default;

void TForm2::show_at_first_size() {
    const auto fit = [this] {
        const QSize frame = frameGeometry().size() - geometry().size();
        resize(kOuterWidth - frame.width(), kOuterHeight - frame.height());
    };
    fit();
    show();
    // The first showing is the one that tells how wide the frame is.
    fit();
}

void TForm2::follow() {
    if (model_.visible && !isVisible()) {
        show_at_first_size();
    } else if (!model_.visible && isVisible()) {
        hide();
    }
    if (model_.focused && !focus_given_ && isVisible()) {
        raise();
        activateWindow();
    }
    focus_given_ = model_.focused;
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

void TForm2::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        model_.focused = false;
    }
    QWidget::changeEvent(event);
}

}  // namespace mirtak
