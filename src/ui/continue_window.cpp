/*
 * Shows a question and its two buttons in a window that is driven by a model. The constructor
 * binds the widgets to the model's controls, and follow() later brings size and visibility into
 * line with it. The size comes from the question's text through fitted_size(); resizeEvent() then
 * places the label and buttons within it.
 */
#include "ui/continue_window.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

#include "ui/window_look.h"
#include "ui_TF_stop.h"

namespace mirtak {

namespace {

// Pixels for a question of one line; resizeEvent adds the height of further lines to the label and
// moves the buttons down by as much.
constexpr int kHeight = 96;
constexpr int kButtonWidth = 65;
constexpr int kButtonGap = 16;
constexpr int kLabelMargin = 8;
constexpr int kLabelHeight = 36;
constexpr int kButtonTop = 56;

}  // namespace

TF_stop::TF_stop(ContinueForm& model, QWidget* owner, const Dispatch& dispatch)
    : QWidget(owner, Qt::Dialog),
      model_(model),
      owner_(owner),
      ui_(std::make_unique<Ui::TF_stop>()) {
    ui_->setupUi(this);
    bind_control(model_.L_stop, *ui_->L_stop, dispatch);
    // The question stands centred in its window; a longer one than the window holds widens it.
    model_.Label1.on_update = [this] {
        ui_->Label1->setText(QString::fromStdString(model_.Label1.caption()));
    };
    // Called once by hand, so that the text is in place when fitted_size() measures it below.
    model_.Label1.on_update();
    bind_control(model_.Button1, *ui_->Button1, dispatch);
    bind_control(model_.Button2, *ui_->Button2, dispatch);
    setFixedSize(fitted_size());
}

// Defined here because the unique_ptr needs the complete Ui::TF_stop, which the header only
// declares.
TF_stop::~TF_stop() = default;

QSize TF_stop::fitted_size() const {
    // Applies the style's font before the first show, so the text is measured in the font it is
    // drawn in.
    ui_->Label1->ensurePolished();
    const QFontMetrics metrics(ui_->Label1->font());
    const QStringList lines = ui_->Label1->text().split('\n');
    int widest = 0;
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return {std::max(model_.width, widest + 4 * kLabelMargin),
            kHeight + static_cast<int>(lines.size() - 1) * metrics.lineSpacing()};
}

void TF_stop::follow() {
    if (size() != fitted_size()) {
        setFixedSize(fitted_size());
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
    const int taller = height() - kHeight;
    ui_->Label1->setGeometry(kLabelMargin, kLabelMargin, w - 2 * kLabelMargin,
                             kLabelHeight + taller);
    // Centres both buttons and their gap as one block: at a width of 246, left is (246 - 130 - 16)
    // / 2 = 50 and the second button starts at 131.
    const int left = (w - 2 * kButtonWidth - kButtonGap) / 2;
    const int top = kButtonTop + taller;
    ui_->Button1->setGeometry(left, top, kButtonWidth, 25);
    ui_->Button2->setGeometry(left + kButtonWidth + kButtonGap, top, kButtonWidth, 25);
}

}  // namespace mirtak
