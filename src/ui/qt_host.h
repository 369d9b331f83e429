#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/host.h"

class QWidget;

namespace mirtak {

// The host of the desktop program: the steady clock as the counter, one processEvents as the
// pump, QTimer for the window's timers, Qt's message boxes, beep and file dialog.
class QtHost : public Host {
  public:
    QtHost();
    ~QtHost() override;
    QtHost(const QtHost&) = delete;
    QtHost& operator=(const QtHost&) = delete;

    std::int64_t frequency() override;
    std::int64_t now() override;
    void pump() override;
    void attach_timer(Timer& timer) override;
    void message_box(std::string_view text, std::string_view caption) override;
    void error_box(std::string_view text) override;
    void show_continue(ContinueForm& dialog) override;
    void beep() override;
    bool open_file(FileDialog& dialog) override;
    void terminate() override;

    bool terminated() const { return terminated_; }

    // The window the message boxes and the file dialog belong to, once it is on the screen.
    void set_dialog_parent(QWidget* parent) { dialog_parent_ = parent; }
    // Runs every input of the operator and every timer tick, so the windows can follow the model
    // and know when a handler runs.
    void set_dispatcher(std::function<void(const std::function<void()>&)> dispatch) {
        dispatch_ = std::move(dispatch);
    }
    // Called after every pump, and with the continue window whenever it is (again) to be shown.
    void set_after_pump(std::function<void()> after) { after_pump_ = std::move(after); }
    void set_continue_shown(std::function<void(ContinueForm&)> shown) {
        continue_shown_ = std::move(shown);
    }

  private:
    struct TimerSlot;

    void dispatch(const std::function<void()>& input);
    QWidget* dialog_owner() const;

    QWidget* dialog_parent_ = nullptr;
    std::function<void(const std::function<void()>&)> dispatch_;
    std::function<void()> after_pump_;
    std::function<void(ContinueForm&)> continue_shown_;
    std::vector<std::unique_ptr<TimerSlot>> timers_;
    bool terminated_ = false;

    // The continue window waits by pumping. Only the pump of the question itself may sleep until
    // the next event; a motion started inside that wait pumps one level deeper and never sleeps.
    const ContinueForm* question_ = nullptr;
    int pump_depth_ = 0;
    int question_depth_ = -1;
};

// A file filter of the form "description|pattern|description|pattern|" as Qt writes it:
// "description (pattern);;description (pattern)".
QString qt_file_filter(const std::string& filter);

}  // namespace mirtak
