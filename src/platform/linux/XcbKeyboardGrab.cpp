#include "XcbKeyboardGrab.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace {

// Qt's own connection, so our requests and Qt's stay in order and grabbed key
// events reach Qt's windows.
xcb_connection_t* qtConnection() {
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool XcbKeyboardGrab::grab(std::uintptr_t window) {
    xcb_connection_t* connection = qtConnection();
    if (!connection || !window)
        return false;
    // Owner events off: every key goes to the grabbing window, ours included.
    const auto cookie = xcb_grab_keyboard(connection, 0, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(connection, cookie, nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    m_held = m_held || ok;
    return ok;
}

void XcbKeyboardGrab::release() {
    xcb_connection_t* connection = qtConnection();
    if (!connection || !m_held)
        return;
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
    m_held = false;
}
