#pragma once

#include <QString>

class QWidget;

namespace mirtak {

// Qt's own file dialog (not the desktop's, which may not speak Russian), for one existing file,
// opened in `folder` with the given filters; the chosen file, or empty when cancelled. The name
// column takes the room the size, type and date columns leave, each of which is as wide as its
// texts.
QString choose_file_to_open(QWidget* owner, const QString& folder, const QString& filters);

}  // namespace mirtak
