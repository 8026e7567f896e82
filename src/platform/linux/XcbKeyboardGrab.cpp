// SPDX-License-Identifier: GPL-3.0-or-later
#include "XcbKeyboardGrab.h"

#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
// xkb.h names a field "explicit"; C++ needs it under another name.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// Qt's own connection, so our requests and Qt's stay in order and grabbed key
// events reach Qt's windows.
xcb_connection_t* qtConnection() {
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

// The filter is removed only if it was installed, and only while the application object still
// exists.
XcbKeyboardGrab::~XcbKeyboardGrab() {
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XcbKeyboardGrab::grab(std::uintptr_t window) {
    xcb_connection_t* connection = qtConnection();
    // Refused without sending any request.
    if (!connection || !window)
        return false;
    // Owner events off: every key goes to the grabbing window, ours included.
    const auto cookie = xcb_grab_keyboard(connection, 0, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Blocks for the reply, so the caller learns at once whether the grab succeeded. Another
    // client already holding the keyboard makes the status differ from Success.
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(connection, cookie, nullptr);
    const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    // Caps lock is recorded only on the first successful grab; a repeated grab while held keeps
    // the earlier state. A failed grab leaves m_held unchanged.
    if (ok && !m_held)
        rememberCapsLock();
    m_held = m_held || ok;
    return ok;
}

void XcbKeyboardGrab::release() {
    xcb_connection_t* connection = qtConnection();
    if (!connection || !m_held)
        return;
    m_held = false;
    // A toggle whose notice has not reached us yet is put back here.
    if (m_xkbEvent >= 0) {
        std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
            xcb_xkb_get_state_reply(connection, xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD),
                                    nullptr),
            &std::free);
        if (state)
            restoreCapsLock(state->lockedMods & XCB_MOD_MASK_LOCK);
    }
    // Ungrabbed after the restore, so the corrected state is in place before keys reach other
    // clients.
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void XcbKeyboardGrab::rememberCapsLock() {
    xcb_connection_t* connection = qtConnection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!extension || !extension->present)
        return;
    std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
        xcb_xkb_get_state_reply(connection, xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr),
        &std::free);
    if (!state)
        return;
    // Read before events are selected; any later toggle arrives as a state notify.
    m_capsLockAtGrab = state->lockedMods & XCB_MOD_MASK_LOCK;
    // XKB sends all its events under this one code; their kind is in xkbType.
    m_xkbEvent = extension->first_event;
    // The same selection the caps-lock follower makes; selecting it again changes nothing for it.
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, nullptr);
    // Installed once for the object's lifetime; later grabs reuse it.
    if (!m_filtering && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
}

void XcbKeyboardGrab::restoreCapsLock(bool lockedNow) {
    // No request is sent when the state already matches. The notify caused by our own correction
    // therefore stops here instead of looping.
    if (lockedNow == m_capsLockAtGrab)
        return;
    xcb_connection_t* connection = qtConnection();
    if (!connection)
        return;
    // Only the Lock bit is affected: it is set to the grab-time value, e.g. locked now but not at
    // grab sends 0. The remaining zeros leave groups and latches alone.
    xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK,
                             m_capsLockAtGrab ? XCB_MOD_MASK_LOCK : 0, 0, 0, 0, 0, 0);
    xcb_flush(connection);
}

bool XcbKeyboardGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Acts only while held and while XKB is followed. It always returns false, so Qt still sees
    // every event.
    if (!m_held || m_xkbEvent < 0 || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client and is masked off.
    if ((event->response_type & 0x7f) != m_xkbEvent)
        return false;
    auto* notify = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event);
    if (notify->xkbType == XCB_XKB_STATE_NOTIFY)
        restoreCapsLock(notify->lockedMods & XCB_MOD_MASK_LOCK);
    return false;
}
