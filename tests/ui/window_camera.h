#pragma once

// Pictures of the program's windows as the X server shows them, each taken once the window has
// been drawn as the program stands rather than after a fixed time, and checked to show its window.

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <string>

class QWidget;

namespace mirtak {

class Desktop;

// How long a window may take to show what is waited for before the run counts as failed: far
// beyond what any of them needs, so that a loaded machine only makes the run slower.
inline constexpr int kPatienceMs = 60'000;

// What is wrong with a picture of `window` in which `control` stands; empty when it shows them:
// the window's size, more than a couple of colours, and the control drawn, not the window's
// background colour.
std::string picture_fault(const QImage& shot, const QWidget& window, const QWidget& control);

// Waits until the program has handled every event the X server has sent it so far (the focus
// of a window activated, an exposure, a new stacking): a client message the program sends
// itself comes back behind all of them, as the server takes requests in order and sends the
// events each one causes before it takes the next.
class XEventsSettled : public QAbstractNativeEventFilter {
  public:
    XEventsSettled();
    ~XEventsSettled() override;
    XEventsSettled(const XEventsSettled&) = delete;
    XEventsSettled& operator=(const XEventsSettled&) = delete;

    // Sends the message to `window`'s platform window and waits for it; false when it did not
    // come back within the patience.
    bool wait(const QWidget& window);

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t marker_ = XCB_ATOM_NONE;
    std::uint32_t sent_ = 0;
    std::uint32_t received_ = 0;
};

// Counts the update requests a window has handled: each paints what is dirty in the window and
// flushes it to the X server, which answers a later grab only after it.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget& window);
    ~PaintCount() override;
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;

    int count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    int count_ = 0;
};

// The pictures of one run of the program, into one folder.
class WindowCamera {
  public:
    WindowCamera(Desktop& desktop, std::filesystem::path folder);

    // Takes the screen where the window stands, once it is on top (there is no window manager to
    // keep the stacking an operator would see) with `over` above it, the one on top active, and
    // both are drawn, and checks that the picture shows the window with `control` in it. Says
    // what went wrong.
    bool shoot(QWidget& window, const QWidget& control, const std::string& name,
               QWidget* over = nullptr);

    // The whole screen, every window shown on it drawn.
    bool shoot_screen(const std::string& name);

  private:
    // Waits until the X server shows the window (exposed), has told the program all that came of
    // it, and the window has painted the whole of itself as the program stands.
    bool drawn(QWidget& window);
    bool save(const QImage& picture, const std::string& name) const;

    Desktop& desktop_;
    std::filesystem::path folder_;
    XEventsSettled settled_;
};

}  // namespace mirtak
