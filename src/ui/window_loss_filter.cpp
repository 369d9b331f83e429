/*
 * Watches the raw X events Qt receives and calls back when the watched widget's window is
 * destroyed. The filter is hooked in only when an X connection exists; a separate query tells
 * whether that connection has failed.
 */
#include "ui/window_loss_filter.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <utility>

namespace mirtak {

namespace {

// The offscreen platform answers for X as well, with no connection.
xcb_connection_t* x_connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

WindowLossFilter::WindowLossFilter(const QWidget& window, std::function<void()> on_lost)
    : window_(window), on_lost_(std::move(on_lost)) {
    if (x_connection() != nullptr) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

WindowLossFilter::~WindowLossFilter() {
    // The application must still exist here; removing a filter that was never installed does
    // nothing.
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowLossFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by a client: 0x91 and 0x11 both count as DestroyNotify.
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) {
        return false;
    }
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    // Unlike winId(), this creates no native window and gives 0 when there is none.
    const WId window = window_.internalWinId();
    if (window == 0 || destroyed->window != window) {
        return false;
    }
    on_lost_();
    return false;
}

bool display_connection_broken() {
    xcb_connection_t* connection = x_connection();
    return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

}  // namespace mirtak
