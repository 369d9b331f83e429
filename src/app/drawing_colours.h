#pragma once

#include <QColor>

namespace mirtak {

// The colours the work table and the previews draw with.
inline const QColor WHITE(255, 255, 255);
inline const QColor BLACK(0, 0, 0);
inline const QColor RED(255, 0, 0);
inline const QColor BLUE(0, 0, 255);
inline const QColor GREY(128, 128, 128);
inline const QColor SILVER(192, 192, 192);

}  // namespace mirtak
