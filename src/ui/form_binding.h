#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/controls.h"

namespace mirtak {

// Runs one input of the operator (a click, a typed text, a slider moved) on the model.
using Dispatch = std::function<void(const std::function<void()>&)>;

// Puts a model control on its real widget: the widget shows what the control holds and follows
// every later change (on_update), and the operator's input on the widget goes to the control's
// operator_* calls through `dispatch`. The widget kinds: QLabel, QLineEdit (a masked one holds its
// text without the mask's separators, as the control does), QAbstractButton, QCheckBox, QComboBox,
// QAbstractSlider, QSpinBox, QProgressBar, QTabWidget, QTableWidget.
void bind_control(Control& control, QWidget& widget, const Dispatch& dispatch);

// Binds each control that has a widget of its form name under `root`.
void bind_controls(QWidget& root, const std::vector<Control*>& controls, const Dispatch& dispatch);

// The model control a widget shows: the nearest widget, from `widget` up, named as one of the
// controls; nullptr when none is.
Control* control_of(QWidget* widget, const std::vector<Control*>& controls);

}  // namespace mirtak
