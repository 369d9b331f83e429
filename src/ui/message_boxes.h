#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace mirtak {

// A message box that waits for its OK, at least as wide as its caption needs in a window
// manager's title bar beside the title buttons: a box sized to a short text ("Смена апертуры")
// would show its caption cut short.
void show_box(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text);

}  // namespace mirtak
