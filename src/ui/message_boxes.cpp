#include "ui/message_boxes.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace mirtak {

namespace {

// The window icon, the close, maximise and minimise buttons and the margins of a title bar.
constexpr int kTitleBarAllowance = 140;

}  // namespace

void show_box(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    const int width = QFontMetrics(box.font()).horizontalAdvance(caption) + kTitleBarAllowance;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

}  // namespace mirtak
