/*
 * Listens to the application's raw X events for a close request to one window. The constructor
 * looks up the two atoms that identify the request and installs the object as a native event
 * filter; the destructor removes it. In between, each event runs through a chain of tests, and one
 * that passes them all calls the callback and goes no further.
 */
#include "ui/close_message_filter.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <string_view>

namespace mirtak {

namespace {

std::uint32_t intern_atom(xcb_connection_t* connection, std::string_view name) {
    // The 1 asks only for an atom that exists already; for an unknown name the server answers with
    // none and creates nothing.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const std::uint32_t atom = reply->atom;
    // xcb allocates the reply with malloc and leaves it to the caller to free.
    std::free(reply);
    return atom;
}

}  // namespace

CloseMessageFilter::CloseMessageFilter(const QWidget& window,
                                       std::function<void()> on_blocked_close)
    : window_(window), on_blocked_close_(std::move(on_blocked_close)) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers for X as well, with no connection.
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    protocols_atom_ = intern_atom(connection, "WM_PROTOCOLS");
    delete_window_atom_ = intern_atom(connection, "WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseMessageFilter::~CloseMessageFilter() {
    // Qt ignores this if the constructor returned before installing the filter.
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseMessageFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    // The type is tested before the cast below, since the message has this layout only for xcb.
    if (type != "xcb_generic_event_t" || delete_window_atom_ == XCB_ATOM_NONE) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event another client sent, as the window manager sends this one.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    // Unlike winId(), this creates no native window; it gives 0 while there is none.
    const WId window = window_.internalWinId();
    if (request->format != 32 || request->type != protocols_atom_ ||
        request->data.data32[0] != delete_window_atom_ || window == 0 ||
        request->window != window || QGuiApplication::modalWindow() == nullptr) {
        return false;
    }
    on_blocked_close_();
    return true;
}

}  // namespace mirtak
