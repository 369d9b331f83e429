#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirtak {

class Timer;
class FileDialog;
struct ContinueForm;

// What the machine logic needs from its surroundings. The Qt window and the headless console each
// provide one; the logic itself never knows which.
class Host {
  public:
    virtual ~Host() = default;

    // The high-resolution counter: ticks per second, and the current reading.
    virtual std::int64_t frequency() = 0;
    virtual std::int64_t now() = 0;

    // One pump of the event loop: clicks, key presses and due timers are handled inside it.
    virtual void pump() = 0;

    // Pumps at least once, then again and again until now() >= deadline. A host on a virtual
    // clock may jump over the idle time between events instead of crawling through it.
    virtual void pump_until(std::int64_t deadline) {
        do {
            pump();
        } while (now() < deadline);
    }

    // Timers fire inside pump() while enabled; the host schedules every timer attached here.
    virtual void attach_timer(Timer& timer) = 0;

    // A plain message box with one OK button; returns when the operator has closed it.
    virtual void message_box(std::string_view text, std::string_view caption) = 0;

    // The standard error box for a conversion or file error that ended a handler.
    virtual void error_box(std::string_view text) = 0;

    // The continue window is (again) shown with its question; the host shows it and lets the
    // operator answer through F_stop's buttons inside a later pump().
    virtual void show_continue(ContinueForm& dialog) = 0;

    virtual void beep() = 0;

    // The file-open dialog with its filter; true when a file was chosen (dialog.file_name).
    virtual bool open_file(FileDialog& dialog) = 0;

    // Asks the application to end once the current handler returns.
    virtual void terminate() = 0;
};

}  // namespace mirtak
