/*
 * Ties the form's model controls to Qt widgets of the same name. From model to widget, each
 * binding puts a closure into the control's on_update that copies the control's state over and
 * finishes with its enabled and visible flags. From widget to model, a Qt signal hands a small
 * closure to the Dispatch function, which decides how the input runs; labels, gauges and grids
 * have no such path. bind_controls pairs names once at set-up, and control_of later finds the
 * control behind a widget, for instance one that took the focus.
 */
#include "ui/form_binding.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "ui/repaint_pacer.h"
#include "ui/window_look.h"

namespace mirtak {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A masked edit's text without the literal characters of its mask ("0,5" of "9,9" is "05").
std::string unmasked_text(const QLineEdit& edit) {
    QString text = edit.text();
    // An input mask may end in ";" and a blank character, which is no part of the pattern; the cut
    // keeps that character from being taken for a literal.
    const QString mask = edit.inputMask().section(';', 0, 0);
    for (const QChar c : mask) {
        if (!QStringLiteral("AaNnXx90Dd#HhBb<>!\\").contains(c)) {
            // Removes every occurrence at once, so a literal that comes twice in the mask is gone
            // after its first turn.
            text.remove(c);
        }
    }
    return text.toStdString();
}

void show_common(const Control& c, QWidget& w) {
    w.setEnabled(c.enabled());
    // A hidden control stays hidden; a shown one shows when its window does.
    w.setHidden(!c.visible());
}

void bind_label(Label& c, QLabel& w) {
    // The QPointer turns null when Qt destroys the widget, so a control that outlives its window
    // can still be updated; the other bindings guard themselves the same way.
    c.on_update = [&c, p = QPointer<QLabel>(&w)] {
        if (!p) {
            return;
        }
        p->setText(qs(c.caption()));
        fit_label(*p);
        show_common(c, *p);
    };
}

void bind_edit(Edit& c, QLineEdit& w, const Dispatch& dispatch) {
    // Read once at binding, so the widget's mask has to be set before this runs.
    const bool masked = !w.inputMask().isEmpty();
    c.on_update = [&c, p = QPointer<QLineEdit>(&w), masked] {
        if (!p) {
            return;
        }
        const std::string shown = masked ? unmasked_text(*p) : p->text().toStdString();
        // Text the operator has just typed is already equal to the model's here, so it is not put
        // back and the cursor stays where the typing left it.
        if (shown != c.text()) {
            const QSignalBlocker quiet(p);
            p->setText(qs(c.text()));
            // A text put in by the program shows from its start, as a long file path should.
            p->setCursorPosition(0);
        }
        show_common(c, *p);
    };
    // textEdited comes from the operator's editing and not from setText, so updates by the program
    // do not return here. The text is read when the dispatched closure runs, not when the signal
    // arrives.
    QObject::connect(&w, &QLineEdit::textEdited, &w, [&c, p = &w, masked, dispatch] {
        dispatch(
            [&c, p, masked] { c.set_text(masked ? unmasked_text(*p) : p->text().toStdString()); });
    });
}

void bind_button(Button& c, QAbstractButton& w, const Dispatch& dispatch) {
    c.on_update = [&c, p = QPointer<QAbstractButton>(&w)] {
        if (p) {
            show_common(c, *p);
        }
    };
    QObject::connect(&w, &QAbstractButton::clicked, &w,
                     [&c, dispatch] { dispatch([&c] { c.operator_click(); }); });
}

void bind_check_box(CheckBox& c, QCheckBox& w, const Dispatch& dispatch) {
    c.on_update = [&c, p = QPointer<QCheckBox>(&w)] {
        if (!p) {
            return;
        }
        const QSignalBlocker quiet(p);
        // The model has the last word: if its click handler leaves the control unchecked, the next
        // update takes back the tick the widget gave itself.
        p->setChecked(c.checked());
        show_common(c, *p);
    };
    // The widget has toggled itself already; the control toggles and runs its click handler.
    QObject::connect(&w, &QAbstractButton::clicked, &w,
                     [&c, dispatch] { dispatch([&c] { c.operator_click(); }); });
}

void bind_combo_box(ComboBox& c, QComboBox& w, const Dispatch& dispatch) {
    c.on_update = [&c, p = QPointer<QComboBox>(&w)] {
        if (!p) {
            return;
        }
        const QSignalBlocker quiet(p);
        QStringList items;
        for (const std::string& item : c.items()) {
            items << qs(item);
        }
        QStringList shown;
        for (int i = 0; i < p->count(); ++i) {
            shown << p->itemText(i);
        }
        // Refilled only when the items differ, because clear() also drops the current index and
        // the edited text; the two steps below put those back.
        if (shown != items) {
            p->clear();
            p->addItems(items);
            // A list whose items are wider than its box (a card's port, "$E010 (parport1)", in
            // the box made for "$378") opens wide enough to show them whole.
            QAbstractItemView* view = p->view();
            view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth());
        }
        if (p->currentIndex() != c.item_index()) {
            p->setCurrentIndex(c.item_index());
        }
        // Comes after the index, since setCurrentIndex replaces the line's text with the item's; a
        // typed text that matches no item would be lost the other way round.
        if (p->currentText() != qs(c.text())) {
            p->setEditText(qs(c.text()));
        }
        show_common(c, *p);
    };
    // activated is sent for the operator's choice, also when the same item is chosen again, and
    // not for setCurrentIndex.
    QObject::connect(&w, &QComboBox::activated, &w, [&c, dispatch](int index) {
        dispatch([&c, index] { c.operator_choose(index); });
    });
    // Only an editable combo box has a line edit; for the others this is null.
    if (QLineEdit* line = w.lineEdit()) {
        QObject::connect(line, &QLineEdit::textEdited, &w, [&c, dispatch](const QString& text) {
            dispatch([&c, t = text.toStdString()] { c.set_text(t); });
        });
    }
}

// A template because QAbstractSlider and QSpinBox share these member names but no base class that
// declares them.
template <typename RangeWidget>
void bind_range(RangeControl& c, RangeWidget& w, const Dispatch& dispatch) {
    c.on_update = [&c, p = QPointer<RangeWidget>(&w)] {
        if (!p) {
            return;
        }
        // Both calls below can emit valueChanged. With the value at 80, a new range of 0 to 50 and
        // a position of 20, setRange would first report the clamped 50, and that would overwrite
        // the model's 20 before setValue read it.
        const QSignalBlocker quiet(p);
        p->setRange(c.min(), c.max());
        p->setValue(c.position());
        show_common(c, *p);
    };
    QObject::connect(&w, &RangeWidget::valueChanged, &w, [&c, dispatch](int value) {
        dispatch([&c, value] { c.set_position(value); });
    });
}

void bind_gauge(Gauge& c, QProgressBar& w) {
    // A progress bar repaints itself at once whenever its text changes, which during a job is
    // every percent, and holds up whatever the interface thread is to do next (the release of
    // B_stop among it) for the length of a repaint. Its repaints come with the event loop's paint
    // instead, at most ten a second.
    auto* pacer = new RepaintPacer(w, std::chrono::milliseconds(100));
    c.on_update = [&c, p = QPointer<QProgressBar>(&w), pacer] {
        if (!p) {
            return;
        }
        if (p->value() != c.progress()) {
            pacer->change([&c, &p] { p->setValue(c.progress()); });
        }
        show_common(c, *p);
    };
}

void bind_pages(PageControl& c, QTabWidget& w, const Dispatch& dispatch) {
    c.on_update = [&c, p = QPointer<QTabWidget>(&w)] {
        if (!p) {
            return;
        }
        // currentChanged is also sent for changes by the program, so without this an update would
        // come back as an operator's input. The page still switches, as the inner tab bar's
        // signals are not blocked.
        const QSignalBlocker quiet(p);
        p->setCurrentIndex(c.active_page());
        show_common(c, *p);
    };
    QObject::connect(&w, &QTabWidget::currentChanged, &w, [&c, dispatch](int index) {
        dispatch([&c, index] { c.set_active_page(index); });
    });
}

void bind_grid(StringGrid& c, QTableWidget& w) {
    // The size is taken once here; on_update fills cells but does not resize the table.
    w.setColumnCount(c.columns());
    w.setRowCount(c.rows());
    w.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Plain cells from the first row and column on, as the grid draws them: no header bars.
    w.horizontalHeader()->hide();
    w.verticalHeader()->hide();
    c.on_update = [&c, p = QPointer<QTableWidget>(&w)] {
        if (!p) {
            return;
        }
        for (int row = 0; row < c.rows(); ++row) {
            for (int col = 0; col < c.columns(); ++col) {
                // The model's cell takes column then row, Qt's item row then column.
                const QString text = qs(c.cell(col, row));
                QTableWidgetItem* item = p->item(row, col);
                // An empty cell gets no item until it first has text; the table then owns the
                // item, and a text that becomes empty again is cleared in place.
                if (item == nullptr && !text.isEmpty()) {
                    p->setItem(row, col, new QTableWidgetItem(text));
                } else if (item != nullptr && item->text() != text) {
                    item->setText(text);
                }
            }
        }
        show_common(c, *p);
    };
}

}  // namespace

// The first cast that succeeds decides, so a control class derived from another one tested here
// must stand before it. A widget of an unexpected kind is left unbound. Binding replaces
// on_update, so a control follows one widget at a time.
void bind_control(Control& control, QWidget& widget, const Dispatch& dispatch) {
    if (auto* c = dynamic_cast<CheckBox*>(&control)) {
        if (auto* w = qobject_cast<QCheckBox*>(&widget)) {
            bind_check_box(*c, *w, dispatch);
        }
    } else if (auto* b = dynamic_cast<Button*>(&control)) {
        if (auto* w = qobject_cast<QAbstractButton*>(&widget)) {
            bind_button(*b, *w, dispatch);
        }
    } else if (auto* l = dynamic_cast<Label*>(&control)) {
        if (auto* w = qobject_cast<QLabel*>(&widget)) {
            bind_label(*l, *w);
        }
    } else if (auto* e = dynamic_cast<Edit*>(&control)) {
        if (auto* w = qobject_cast<QLineEdit*>(&widget)) {
            bind_edit(*e, *w, dispatch);
        }
    } else if (auto* cb = dynamic_cast<ComboBox*>(&control)) {
        if (auto* w = qobject_cast<QComboBox*>(&widget)) {
            bind_combo_box(*cb, *w, dispatch);
        }
    } else if (auto* r = dynamic_cast<RangeControl*>(&control)) {
        if (auto* slider = qobject_cast<QAbstractSlider*>(&widget)) {
            bind_range(*r, *slider, dispatch);
        } else if (auto* spin = qobject_cast<QSpinBox*>(&widget)) {
            bind_range(*r, *spin, dispatch);
        }
    } else if (auto* g = dynamic_cast<Gauge*>(&control)) {
        if (auto* w = qobject_cast<QProgressBar*>(&widget)) {
            bind_gauge(*g, *w);
        }
    } else if (auto* pc = dynamic_cast<PageControl*>(&control)) {
        if (auto* w = qobject_cast<QTabWidget*>(&widget)) {
            bind_pages(*pc, *w, dispatch);
        }
    } else if (auto* grid = dynamic_cast<StringGrid*>(&control)) {
        if (auto* w = qobject_cast<QTableWidget*>(&widget)) {
            bind_grid(*grid, *w);
        }
    }
    // Brings the widget to the model's present state at once rather than at the next change;
    // on_update is empty when nothing was bound.
    if (control.on_update) {
        control.on_update();
    }
}

void bind_controls(QWidget& root, const std::vector<Control*>& controls, const Dispatch& dispatch) {
    for (Control* c : controls) {
        // The search goes through all descendants by object name; a control without a widget of
        // its name is skipped.
        if (QWidget* w = root.findChild<QWidget*>(qs(c->name()))) {
            bind_control(*c, *w, dispatch);
        }
    }
}

Control* control_of(QWidget* widget, const std::vector<Control*>& controls) {
    // Climbs through the parents because the focus may sit on an inner part, such as the line edit
    // inside a spin box, whose own name matches no control. The window itself is still compared
    // before the climb ends, and a null widget gives null.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const std::string name = w->objectName().toStdString();
        for (Control* c : controls) {
            if (c->name() == name) {
                return c;
            }
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

}  // namespace mirtak
