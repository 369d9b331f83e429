/*
 * Keeps the work table window in step with its model: follow() carries size, visibility, title and
 * image from model to widgets, and closeEvent() reports a close back. The first showing also
 * places the window beside its owner and sets the starting scroll position; later showings leave
 * both alone. The owner must not be null, as placing reads parentWidget().
 */
#include "ui/work_table_window.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QTimer>

#include "ui/window_look.h"
#include "ui/window_placement.h"
#include "ui_TRab_stol.h"

namespace mirtak {

namespace {

constexpr int kWidth = 594;
constexpr int kHeight = 613;
constexpr int kToolBarHeight = 29;
constexpr int kStartScrollDown = 523;
// Twenty looks with 50 ms between them end after 19 x 50 = 950 ms.
constexpr int kFrameLooks = 20;
constexpr int kFrameLookMs = 50;

}  // namespace

TRab_stol::TRab_stol(WorkTableForm& model, WorkTable& table, QWidget* owner,
                     const Dispatch& dispatch)
    : QWidget(owner, Qt::Window),
      model_(model),
      table_(table),
      ui_(std::make_unique<Ui::TRab_stol>()) {
    ui_->setupUi(this);
    fit_captions(*this);
    ui_->Image1->set_canvas(&table.image());
    // Past the zoomed copy the window shows the rest of its emptied image, white, not its face.
    QWidget& view = *ui_->ScrollBox1->viewport();
    QPalette white = view.palette();
    white.setColor(QPalette::Window, Qt::white);
    view.setPalette(white);
    view.setAutoFillBackground(true);
    bind_controls(*this, model_.controls(), dispatch);
    ui_->Image1->resize(model_.scroll_range, model_.scroll_range);
    resize(kWidth, kHeight);
}

TRab_stol::~TRab_stol() = default;

void TRab_stol::follow() {
    if (ui_->Image1->width() != model_.scroll_range) {
        ui_->Image1->resize(model_.scroll_range, model_.scroll_range);
    }
    if (model_.visible && !isVisible()) {
        show();
        // The scroll bars know their ranges once the window has been laid out by showing it.
        if (!shown_before_) {
            place_beside(*this, *parentWidget());
            // Equal outer and client sizes mean that no frame has been added yet, so the placement
            // just made did not allow for one.
            if (frameGeometry().size() == size()) {
                frame_looks_left_ = kFrameLooks;
                place_again_when_framed();
            }
            ui_->ScrollBox1->verticalScrollBar()->setValue(kStartScrollDown);
            shown_before_ = true;
        }
    } else if (!model_.visible && isVisible()) {
        hide();
    }
    if (table_.caption() != shown_caption_) {
        shown_caption_ = table_.caption();
        setWindowTitle(QString::fromStdString(shown_caption_));
    }
    ui_->Image1->follow();
}

// Stops at the first look that finds a frame, or when the looks run out; a window that never gets
// a frame keeps its first placement.
void TRab_stol::place_again_when_framed() {
    if (frameGeometry().size() != size()) {
        place_beside(*this, *parentWidget());
        return;
    }
    if (--frame_looks_left_ > 0) {
        QTimer::singleShot(kFrameLookMs, this, [this] { place_again_when_framed(); });
    }
}

// The tool bar keeps its height and the scroll box takes the rest: 613 - 29 = 584 at the starting
// size.
void TRab_stol::resizeEvent(QResizeEvent* /*event*/) {
    ui_->ToolBar1->setGeometry(0, 0, width(), kToolBarHeight);
    ui_->ScrollBox1->setGeometry(0, kToolBarHeight, width(), height() - kToolBarHeight);
}

void TRab_stol::closeEvent(QCloseEvent* event) {
    if (on_close) {
        on_close();
    }
    // Without this the next follow() would find the model visible and show the window again.
    // on_close runs before it, while the model still says visible.
    model_.visible = false;
    event->accept();
}

}  // namespace mirtak
