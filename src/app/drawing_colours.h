#pragma once

#include <QColor>

namespace mirtak {

// The colours the previews draw with.
inline const QColor PREVIEW_BLUE(0, 0, 255);
inline const QColor PREVIEW_RED(255, 0, 0);
inline const QColor PREVIEW_BLACK(0, 0, 0);
inline const QColor PREVIEW_GREY(128, 128, 128);
inline const QColor PREVIEW_SILVER(192, 192, 192);

}  // namespace mirtak
