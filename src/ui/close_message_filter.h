#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

class QWidget;

namespace mirtak {

// The window manager's request to close one window (its X, Alt+F4 on it), taken from the X
// connection while a modal box blocks that window. Qt drops such a request for a blocked window,
// so the operator's close would wait until the box was answered, and the job would carry on after
// it; here it reaches the program at once. Unblocked, the request goes its usual way, to the
// window's close event. Off X (Wayland, the offscreen platform) the filter sees nothing.
class CloseMessageFilter : public QAbstractNativeEventFilter {
  public:
    CloseMessageFilter(const QWidget& window, std::function<void()> on_blocked_close);
    ~CloseMessageFilter() override;
    CloseMessageFilter(const CloseMessageFilter&) = delete;
    CloseMessageFilter& operator=(const CloseMessageFilter&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    const QWidget& window_;
    std::function<void()> on_blocked_close_;
    std::uint32_t protocols_atom_ = 0;
    std::uint32_t delete_window_atom_ = 0;
};

}  // namespace mirtak
