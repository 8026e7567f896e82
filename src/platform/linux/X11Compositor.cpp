// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11Compositor.h"

#include "platform/linux/X11Connection.h"

#include <cstdlib>
#include <memory>

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

X11Compositor::X11Compositor() {
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return;
    // Under the EWMH convention, a compositing manager owns the _NET_WM_CM_S selection of its
    // screen number.
    m_selection =
        X11Connection::internAtom("_NET_WM_CM_S" + QByteArray::number(X11Connection::screenNumber()));
    // The starting state is read with a blocking round trip.
    m_active = readOwner();

    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    // Without XFixes or the atom, the state stays as first read and no filter is installed.
    // m_firstEvent then remains unset, which the destructor relies on.
    if (!extension || !extension->present || !m_selection)
        return;
    // Qt negotiated the XFixes version on this connection already.
    xcb_xfixes_select_selection_input(c, X11Connection::rootWindow(), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    // This is the base of XFixes event codes on this connection. It also tells the destructor that
    // the filter was installed.
    m_firstEvent = extension->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Compositor::~X11Compositor() {
    if (m_firstEvent >= 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Compositor::readOwner() const {
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !m_selection)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr), &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool X11Compositor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The 0x7f mask drops the bit that marks events sent with SendEvent.
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != m_selection)
        return false;
    const bool active = notify->owner != XCB_WINDOW_NONE;
    // A change from one owner window to another keeps the state unchanged, so onChange is not
    // called.
    if (active == m_active)
        return false;
    m_active = active;
    if (onChange)
        onChange();
    // The filter always returns false, so Qt and any other filters still receive the event.
    return false;
}
