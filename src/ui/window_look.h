#pragma once

#include <QFont>
#include <QWidget>

class QLabel;

namespace mirtak {

// The windows' font: a sans-serif face with Cyrillic glyphs at a character height of 11 pixels,
// in place of the small bitmap face the layout was drawn for.
QFont window_font();

// A label takes the size of its caption; a right-aligned one keeps its right edge.
void fit_label(QLabel& label);

// Labels take the size of their caption; check boxes widen to theirs, so no caption is cut.
void fit_captions(QWidget& window);

// Centres a window on the desktop, or on its owner when one is given.
void centre(QWidget& window, const QWidget* owner = nullptr);

}  // namespace mirtak
