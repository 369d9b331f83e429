#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include "app/job_status.h"
#include "app/status_texts.h"
#include "ui/pictures.h"
#include "ui/status_panels.h"
#include "ui/window_look.h"
#include "ui_TForm1.h"

namespace mirtak {

namespace {

constexpr int kWidth = 402;
constexpr int kHeight = 451;
// The status bar: eight panels, the first seven drawn by the window.
const std::vector<int> kPanelWidths{80, 80, 80, 30, 30, 30, 40, 30};
constexpr int kOwnerDrawnPanels = 7;
constexpr int kApertureRowHeight = 15;
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

}  // namespace

TForm1::TForm1(App& app, const Dispatch& dispatch)
    : app_(app), ui_(std::make_unique<Ui::TForm1>()) {
    ui_->setupUi(this);
    setFixedSize(kWidth, kHeight);
    set_pictures();
    fit_captions(*this);
    bind_controls(*this, app.machine.form.controls(), dispatch);
    bind_status_bar();
    lay_out_aperture_grid();
    ui_->b_stop2->raise();
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
}

void TForm1::show_channel(const std::string& channel) {
    title_ = QStringLiteral("Mirtak-cnc-7.3 — порт: ") + QString::fromStdString(channel);
    show_title();
}

// The status bar's last panel has room for a few characters only: what it says of the job just
// finished is said in the title as well, where it is read whole.
void TForm1::show_title() {
    const std::string& job = app_.machine.form.StatusBar1.panel(kJobStatusPanel);
    setWindowTitle(job.empty() ? title_
                               : title_ + QStringLiteral(" — ") + QString::fromStdString(job));
}

void TForm1::set_pictures() {
    const QSize arrow(22, 22);
    for (auto [button, direction] : {std::pair{ui_->B_up, Arrow::Up},
                                     {ui_->B_down, Arrow::Down},
                                     {ui_->B_left, Arrow::Left},
                                     {ui_->B_right, Arrow::Right},
                                     {ui_->B_z_up, Arrow::Up},
                                     {ui_->B_z_down, Arrow::Down}}) {
        button->setIcon(arrow_icon(direction));
        button->setIconSize(arrow);
    }
    ui_->change_name->setIcon(folder_icon());
    ui_->BitBtn2->setIcon(folder_icon());
    ui_->B_gcode_file->setIcon(folder_icon());
    ui_->SpeedButton1->setIcon(load_icon());
    ui_->SpeedButton1->setToolTip(QStringLiteral("загрузить режимы"));
    ui_->SpeedButton2->setIcon(save_icon());
    ui_->SpeedButton2->setToolTip(QStringLiteral("сохранить режимы"));
    ui_->Image2->setPixmap(about_picture(ui_->Image2->width(), ui_->Image2->height()));
    ui_->SpinEdit1->findChild<QLineEdit*>()->setReadOnly(true);
}

void TForm1::lay_out_aperture_grid() {
    QTableWidget& grid = *ui_->StringGrid1;
    const int widths[] = {54, 37, 33, 48};
    for (int column = 0; column < grid.columnCount(); ++column) {
        grid.setColumnWidth(column, widths[column]);
    }
    grid.verticalHeader()->setMinimumSectionSize(kApertureRowHeight);
    grid.verticalHeader()->setDefaultSectionSize(kApertureRowHeight);
}

void TForm1::bind_status_bar() {
    StatusPanels& bar = *ui_->StatusBar1;
    StatusBar& model = app_.machine.form.StatusBar1;
    bar.set_panels(kPanelWidths, kOwnerDrawnPanels);
    // The owner-drawn panels show the machine as it is at painting time, not their texts.
    bar.set_painter([this](int panel) {
        return StatusPanels::Painted{panel_paint_text(app_.machine, panel),
                                     panel < 3 ? kGreen : kRed};
    });
    QFont face = font();
    face.setFamilies({"Tahoma", "Liberation Sans", "DejaVu Sans"});
    model.on_update = [this, &model, &bar, face]() mutable {
        face.setPointSize(model.font_size());
        bar.setFont(face);
        for (int i = 0; i < static_cast<int>(kPanelWidths.size()); ++i) {
            bar.set_text(i, model.panel(i));
        }
        show_title();
    };
    model.on_update();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (on_close && !on_close()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The wheel over the jog distance slider, on its way to something else, would change the
    // distance unasked: the slider takes it only once the operator has given it the focus.
    if (event->type() == QEvent::Wheel && watched == ui_->TrackBar2 &&
        !ui_->TrackBar2->hasFocus()) {
        return true;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    auto* target = static_cast<QWidget*>(watched);
    const QWidget* window = target->window();
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && on_stop_key &&
        (window == this ||
         (window->parentWidget() == this && window->isWindow() && !window->inherits("QDialog")))) {
        on_stop_key();
        return true;
    }
    if (window != this) {
        return false;
    }
    // Qt hands a key first to the focused widget (to the window when nothing has the focus), then
    // to each parent that it is left to; the window previews it once, at that first delivery. A
    // key that comes while the preview of another runs (a held key's auto-repeat during its jog)
    // is previewed at its own first delivery, and the other is not previewed again on its way up.
    QWidget* first = QApplication::focusWidget();
    if (target != (first != nullptr ? first : this)) {
        return false;
    }
    if (on_key_down) {
        on_key_down(target);
    }
    if (!on_key) {
        return false;
    }
    // A character key, as typed; a letter beyond ASCII is no jog key and goes on as one.
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.size() == 1 && text[0] != '\t') {
        const char16_t c = text[0].unicode();
        on_key(c < 128 ? static_cast<char>(c) : '?');
    }
    return false;
}

}  // namespace mirtak
