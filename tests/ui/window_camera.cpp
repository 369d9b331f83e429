/*
 * Takes pictures of the program's windows from the X server's screen and writes them as PNG files,
 * refusing one that does not show its window. A shot first lets the model's changes reach the
 * windows, then raises and activates them, and waits for each to be drawn: exposed, its X events
 * handled, repainted. Only then is the screen grabbed, judged by its size, colours and one
 * control, and saved. The waits run the event loop, so handlers and timers of the program run
 * during them. A failed step is told on the error stream and returned as false.
 */
#include "window_camera.h"

#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <utility>

#include "ui/desktop.h"

namespace mirtak {

namespace {

// A picture shows its window when it has at least this many colours, and when at least this share
// of a known control's pixels differ from the window's background.
constexpr int kFewestColours = 3;
// For a control of 100 x 20 pixels the bar is 0.02 * 2000 = 40: with 39 differing pixels it counts
// as undrawn, with 40 it passes.
constexpr double kLeastDrawnShare = 0.02;

// Window id 0 means the screen itself, so whatever lies over the rectangle is in the picture too;
// the windows must be stacked before this is called.
QImage screen_at(const QRect& r) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage();
}

}  // namespace

std::string picture_fault(const QImage& shot, const QWidget& window, const QWidget& control) {
    // At a scale factor above 1 the screen's picture has that many pixels to the window's one:
    // judged at the window's own size, as its geometry counts.
    const QImage picture = shot.devicePixelRatio() == 1
                               ? shot
                               : shot.scaled(shot.deviceIndependentSize().toSize(),
                                             Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRect frame = window.frameGeometry();
    if (picture.size() != frame.size()) {
        return "its size is not the window's";
    }
    // Both loops stop at the third colour found, so only a nearly blank picture is scanned to its
    // end.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height() && colours.size() < kFewestColours; ++y) {
        for (int x = 0; x < picture.width() && colours.size() < kFewestColours; ++x) {
            colours.insert(picture.pixel(x, y));
        }
    }
    if (colours.size() < kFewestColours) {
        return "it has fewer than " + std::to_string(kFewestColours) + " colours";
    }
    const QRgb background = window.palette().color(QPalette::Window).rgb();
    // The picture starts at the frame's corner, while mapTo counts from the client area, so the
    // frame's border and title are added. With the frame at (100, 100), the client area at (104,
    // 124) and the control at (10, 40), the area starts at (14, 64).
    const QRect area(
        control.mapTo(&window, QPoint(0, 0)) + (window.geometry().topLeft() - frame.topLeft()),
        control.size());
    // Pixels beyond the picture's edge count as not drawn but stay in the area, so a control that
    // is largely cut off fails.
    double drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            drawn += picture.valid(x, y) && picture.pixel(x, y) != background ? 1 : 0;
        }
    }
    if (drawn < kLeastDrawnShare * area.width() * area.height()) {
        return "its " + control.objectName().toStdString() + " is the background colour";
    }
    return {};
}

// Needs the application to exist already. On a platform other than X11 the connection stays null,
// no filter is installed and every wait() returns false. The connection is Qt's own and is not
// closed here.
XEventsSettled::XEventsSettled() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 != nullptr ? x11->connection() : nullptr;
    if (connection_ == nullptr) {
        return;
    }
    constexpr std::string_view name = "MIRTAK_SCREENSHOT_SETTLED";
    // The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by
    // xcb and freed here; without one, marker_ stays XCB_ATOM_NONE and wait() refuses.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr);
    if (reply != nullptr) {
        marker_ = reply->atom;
        std::free(reply);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XEventsSettled::~XEventsSettled() {
    if (connection_ != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool XEventsSettled::wait(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (connection_ == nullptr || marker_ == XCB_ATOM_NONE || handle == nullptr) {
        return false;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(handle->winId());
    message.type = marker_;
    // A new number for each wait keeps a late message from ending the wrong one: if wait 4 ran out
    // and its message arrives during wait 5, received_ is 4, not 5, and the waiting goes on.
    message.data.data32[0] = ++sent_;
    // With no event mask the server hands the message to the window's own client: this program.
    xcb_send_event(connection_, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    // xcb buffers requests; unflushed, the message might not leave the program while it waits for
    // it.
    xcb_flush(connection_);
    return QTest::qWaitFor([this] { return received_ == sent_; }, kPatienceMs);
}

bool XEventsSettled::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The server sets the top bit on events that come from a send request: this message arrives as
    // 33 + 128 = 161, and the mask brings it back to 33.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type != marker_) {
        return false;
    }
    received_ = client->data.data32[0];
    // True ends the event here, so Qt does not handle the marker message itself.
    return true;
}

PaintCount::PaintCount(QWidget& window) : window_(window) {
    window_.installEventFilter(this);
}

PaintCount::~PaintCount() {
    window_.removeEventFilter(this);
}

bool PaintCount::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the request before the window does; the false below lets it go on to the
    // painting.
    count_ += watched == &window_ && event->type() == QEvent::UpdateRequest ? 1 : 0;
    return false;
}

WindowCamera::WindowCamera(Desktop& desktop, std::filesystem::path folder)
    : desktop_(desktop), folder_(std::move(folder)) {}

bool WindowCamera::shoot(QWidget& window, const QWidget& control, const std::string& name,
                         QWidget* over) {
    // The windows first take up the model's last changes (a picture drawn, a window to show or
    // raise), which they follow after each pump of the event loop.
    desktop_.host().pump();
    window.raise();
    if (over != nullptr) {
        over->raise();
    }
    // The window the operator looks at is the active one, as a click on it makes it.
    QWidget& looked_at = over != nullptr ? *over : window;
    looked_at.activateWindow();
    if (!QTest::qWaitForWindowActive(&looked_at, kPatienceMs) || !drawn(window) ||
        (over != nullptr && !drawn(*over))) {
        std::cerr << "ui_screenshots: " << name << ": the window was not drawn\n";
        return false;
    }
    const QImage picture = screen_at(window.frameGeometry());
    if (const std::string fault = picture_fault(picture, window, control); !fault.empty()) {
        std::cerr << "ui_screenshots: " << name << " does not show its window: " << fault << "\n";
        return false;
    }
    return save(picture, name);
}

bool WindowCamera::shoot_screen(const std::string& name) {
    desktop_.host().pump();
    bool all_drawn = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Each visible window is waited for even after another has failed, as the call stands
        // before all_drawn. Hidden ones are passed over, since they would never be exposed.
        all_drawn = (!w->isVisible() || drawn(*w)) && all_drawn;
    }
    if (!all_drawn) {
        std::cerr << "ui_screenshots: " << name << ": a window was not drawn\n";
        return false;
    }
    return save(screen_at(QGuiApplication::primaryScreen()->geometry()), name);
}

bool WindowCamera::drawn(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window, kPatienceMs) || !settled_.wait(window)) {
        return false;
    }
    // The counter must be in place before update(), which only schedules the painting; the event
    // loop run by the wait below carries it out.
    const PaintCount paints(window);
    window.update();
    return QTest::qWaitFor([&paints] { return paints.count() > 0; }, kPatienceMs);
}

bool WindowCamera::save(const QImage& picture, const std::string& name) const {
    const std::filesystem::path file = folder_ / name;
    if (!picture.save(QString::fromStdString(file.string()), "PNG")) {
        std::cerr << "ui_screenshots: cannot write " << file << "\n";
        return false;
    }
    std::cout << file.string() << "\n";
    return true;
}

}  // namespace mirtak
