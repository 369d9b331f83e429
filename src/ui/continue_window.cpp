#include "ui/continue_window.h"

#include "ui/window_look.h"
#include "ui_TF_stop.h"

namespace mirtak {

namespace {

constexpr int kHeight = 96;
constexpr int kButtonWidth = 65;
constexpr int kButtonGap = 16;

}  // namespace

TF_stop::TF_stop(ContinueForm& model, QWidget* owner, const Dispatch& dispatch)
    : QWidget(owner, Qt::Dialog),
      model_(model),
      owner_(owner),
      ui_(std::make_unique<Ui::TF_stop>()) {
    ui_->setupUi(this);
    bind_control(model_.L_stop, *ui_->L_stop, dispatch);
    // The question keeps the width of its window, centred, whatever its length.
    model_.Label1.on_update = [this] {
        ui_->Label1->setText(QString::fromStdString(model_.Label1.caption()));
    };
    model_.Label1.on_update();
    bind_control(model_.Button1, *ui_->Button1, dispatch);
    bind_control(model_.Button2, *ui_->Button2, dispatch);
    setFixedSize(model_.width, kHeight);
}

TF_stop::~TF_stop() = default;

void TF_stop::follow() {
    if (width() != model_.width) {
        setFixedSize(model_.width, kHeight);
        // A question asked inside another one keeps the window over its owner's centre.
        if (isVisible()) {
            centre(*this, owner_);
        }
    }
    if (model_.visible && !isVisible()) {
        centre(*this, owner_);
        show();
        raise();
    } else if (!model_.visible && isVisible()) {
        hide();
    }
}

void TF_stop::resizeEvent(QResizeEvent* /*event*/) {
    const int w = width();
    ui_->Label1->setGeometry(8, 8, w - 16, 36);
    const int left = (w - 2 * kButtonWidth - kButtonGap) / 2;
    ui_->Button1->setGeometry(left, 56, kButtonWidth, 25);
    ui_->Button2->setGeometry(left + kButtonWidth + kButtonGap, 56, kButtonWidth, 25);
}

}  // namespace mirtak
