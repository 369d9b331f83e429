#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

class QWidget;

namespace mirtak {

// The main window destroyed by another client of the display (a window killer, a session tool
// gone wrong): Qt takes no notice, and the program would carry on with no window and no STOP to
// press, a jog under way included. The X connection's DestroyNotify for the window Qt still has
// calls `on_lost`, which ends the program as a lost display would. Qt's own destruction of the
// window is not a loss: by the time that event comes, the widget has no such window any more. Off
// X (Wayland, the offscreen platform) the filter sees nothing.
class WindowLossFilter : public QAbstractNativeEventFilter {
  public:
    WindowLossFilter(const QWidget& window, std::function<void()> on_lost);
    ~WindowLossFilter() override;
    WindowLossFilter(const WindowLossFilter&) = delete;
    WindowLossFilter& operator=(const WindowLossFilter&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    const QWidget& window_;
    std::function<void()> on_lost_;
};

// Whether the X connection the windows are on has broken (the server gone, or the client killed
// by another one); false off X.
bool display_connection_broken();

}  // namespace mirtak
