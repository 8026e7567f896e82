// SPDX-License-Identifier: GPL-3.0-or-later
#include "XkbKeyboardState.h"

#include "platform/linux/X11Connection.h"

#include <cstdlib>
#include <memory>

#include <QCoreApplication>

#include <xcb/xcb.h>
// xkb.h names a field "explicit"; C++ needs it under another name.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

// If any step fails, m_firstEvent stays -1, capsLock reports false and no filter is installed.
XkbKeyboardState::XkbKeyboardState() {
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!extension || !extension->present)
        return;

    std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr), &std::free);
    if (!state)
        return;
    // Read before selecting events, so every later change arrives as a notify.
    m_capsLock = state->lockedMods & XCB_MOD_MASK_LOCK;

    // Only the state-notify selection is touched; Qt's other XKB selections on
    // this connection stay as they are.
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, nullptr);
    m_firstEvent = extension->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XkbKeyboardState::~XkbKeyboardState() {
    if (m_firstEvent >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XkbKeyboardState::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client and is masked off before comparing.
    if ((event->response_type & 0x7f) != m_firstEvent)
        return false;
    auto* notify = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event);
    if (notify->xkbType != XCB_XKB_STATE_NOTIFY)
        return false;
    const bool on = notify->lockedMods & XCB_MOD_MASK_LOCK;
    // Notifies for other modifiers or groups leave the value unchanged; onChange fires only on a
    // real caps-lock toggle.
    if (on == m_capsLock)
        return false;
    m_capsLock = on;
    if (onChange)
        onChange();
    // Never consumed, so Qt and other filters still handle the event.
    return false;
}
