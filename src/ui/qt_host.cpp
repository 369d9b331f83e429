/*
 * Answers the core's requests for time, timers, dialogs and event processing with Qt and the
 * steady clock. Timer ticks go through dispatch(), so an installed dispatcher surrounds their
 * handlers. pump() processes events and then runs the after-pump callback; a handler may pump
 * again from inside, and pump_depth_ counts that nesting so that show_continue() can record which
 * level may sleep.
 */
#include "ui/qt_host.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <chrono>

#include "core/controls.h"
#include "core/forms.h"
#include "core/message.h"
#include "ui/file_dialog.h"
#include "ui/message_boxes.h"

namespace mirtak {

namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The Timer is borrowed and must stay alive while its slot can tick. The slot itself sits on the
// heap, so the pointers captured in attach_timer() stay good when timers_ grows.
struct QtHost::TimerSlot {
    Timer* timer = nullptr;
    QTimer qt;
    bool running = false;
};

QtHost::QtHost() = default;
QtHost::~QtHost() = default;

std::int64_t QtHost::frequency() {
    // now() counts nanoseconds, so one second is 10^9 counts; the two must change together.
    return 1'000'000'000;
}

std::int64_t QtHost::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QtHost::pump() {
    // A question shown at depth 1 is waited for by pumps that start at depth 1, and these may
    // sleep; a handler run by such a pump pumps at depth 2 and does not.
    const bool waiting_for_answer =
        question_ != nullptr && question_->visible && pump_depth_ == question_depth_;
    ++pump_depth_;
    QCoreApplication::processEvents(waiting_for_answer ? QEventLoop::WaitForMoreEvents
                                                       : QEventLoop::AllEvents);
    --pump_depth_;
    if (after_pump_) {
        after_pump_();
    }
}

void QtHost::dispatch(const std::function<void()>& input) {
    if (dispatch_) {
        dispatch_(input);
    } else {
        input();
    }
}

void QtHost::attach_timer(Timer& timer) {
    // Attaching a timer again replaces its slot, so it does not tick twice.
    std::erase_if(timers_, [&timer](const auto& slot) { return slot->timer == &timer; });
    auto slot = std::make_unique<TimerSlot>();
    TimerSlot* s = slot.get();
    s->timer = &timer;
    QObject::connect(&s->qt, &QTimer::timeout, [this, s] {
        // A tick that comes while its own handler still runs (inside that handler's pumps) is
        // dropped, as a timer message is not delivered again while its handler is busy.
        if (s->running || !s->timer->enabled() || !s->timer->on_timer) {
            return;
        }
        s->running = true;
        dispatch([s] { s->timer->on_timer(); });
        s->running = false;
    });
    const auto restart = [s] {
        if (s->timer->enabled()) {
            // An interval of 0 is raised to 1 ms, as a QTimer at 0 fires on every pass of the
            // event loop.
            s->qt.start(std::max(s->timer->interval(), 1));
        } else {
            s->qt.stop();
        }
    };
    timer.on_restart = restart;
    restart();
    timers_.push_back(std::move(slot));
}

QWidget* QtHost::dialog_owner() const {
    // A dialog centres itself on its owner, and on the screen without one: a box shown before the
    // main window is, at start-up, would stand where the hidden window has not yet been placed.
    return dialog_parent_ != nullptr && dialog_parent_->isVisible() ? dialog_parent_ : nullptr;
}

void QtHost::message_box(std::string_view text, std::string_view caption) {
    show_box(dialog_owner(), QMessageBox::Information, qs(caption), qs(text));
}

void QtHost::error_box(std::string_view text) {
    show_box(dialog_owner(), QMessageBox::Critical, qs(kApplicationTitle), qs(text));
}

void QtHost::show_continue(ContinueForm& dialog) {
    question_ = &dialog;
    question_depth_ = pump_depth_;
    if (continue_shown_) {
        continue_shown_(dialog);
    }
}

void QtHost::beep() {
    QApplication::beep();
}

bool QtHost::open_file(FileDialog& dialog) {
    const QString start = dialog.file_name.empty()
                              ? QString()
                              : QFileInfo(QString::fromStdString(dialog.file_name)).absolutePath();
    const QString chosen =
        choose_file_to_open(dialog_owner(), start, qt_file_filter(dialog.filter));
    // On cancel the dialog keeps its earlier file name.
    if (chosen.isEmpty()) {
        return false;
    }
    dialog.file_name = chosen.toStdString();
    return true;
}

void QtHost::terminate() {
    terminated_ = true;
    QCoreApplication::exit(1);
}

QString qt_file_filter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // "Text|*.txt|" splits into three parts, the last one empty; the bound takes the first pair,
    // giving "Text (*.txt)", and drops the unpaired end.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << parts[i].trimmed() + " (" + parts[i + 1].trimmed() + ")";
    }
    return filters.join(";;");
}

}  // namespace mirtak
