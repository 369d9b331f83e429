/*
 * Runs a modal file dialog with its list columns rearranged, and returns the first selected path
 * or an empty string.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace mirtak {

namespace {

// Room for a long name beside the other columns.
constexpr int kWidth = 760;
constexpr int kHeight = 460;

}  // namespace

QString choose_file_to_open(QWidget* owner, const QString& folder, const QString& filters) {
    QFileDialog dialog(owner, QString(), folder, filters);
    // The column work below needs this too: only Qt's own dialog has the list as a child widget.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.resize(kWidth, kHeight);
    if (auto* list = dialog.findChild<QTreeView*>()) {
        QHeaderView& header = *list->header();
        // Otherwise the last column would also claim spare width that is meant for the name
        // column.
        header.setStretchLastSection(false);
        header.setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header.count(); ++column) {
            header.setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace mirtak
