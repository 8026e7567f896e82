// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DockStruts.h"

#include <cstdlib>
#include <memory>

#include <QGuiApplication>

namespace {

// Owns an XCB reply and frees it with std::free when it leaves scope, on early returns too; a null
// reply frees nothing.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Indexes into _NET_WM_STRUT_PARTIAL.
constexpr int strutTop = 2;
// In EWMH order the strut holds left, right, top and bottom, then a start and end x or y for each
// edge; the top edge's range sits at 8 and 9.
constexpr int strutTopStartX = 8;
constexpr int strutTopEndX = 9;

} // namespace

// Without an X connection no atoms, events or scans happen, so topReservations stays empty.
X11DockStruts::X11DockStruts() {
    if (!m_x.isOpen())
        return;
    m_workArea = m_x.atom("_NET_WORKAREA");
    m_strutPartial = m_x.atom("_NET_WM_STRUT_PARTIAL");
    m_strut = m_x.atom("_NET_WM_STRUT");
    m_x.onEvent = [this](const xcb_generic_event_t& event) { onEvent(event); };
    m_x.onIdle = [this] {
        if (!m_dirty)
            return;
        // The old list is kept so that onChange fires only when a rescan really changed the
        // reservations, not after every burst of events.
        const std::vector<QRectF> before = m_top;
        rescan();
        if (m_top != before && onChange)
            onChange();
    };
    // Substructure events on the root report top-level windows mapping, unmapping, going or being
    // reparented; property changes report _NET_WORKAREA.
    m_x.select(m_x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    rescan();
}

void X11DockStruts::onEvent(const xcb_generic_event_t& event) {
    // The high bit marks events sent with SendEvent; masking it counts those the same.
    switch (event.response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_REPARENT_NOTIFY:
        m_dirty = true;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t&>(event).atom;
        if (atom == m_workArea || atom == m_strutPartial || atom == m_strut)
            m_dirty = true;
        break;
    }
    default:
        break;
    }
}

bool X11DockStruts::hasWorkArea() {
    xcb_connection_t* c = m_x.connection();
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, m_x.root(), m_workArea, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    // Four 32-bit CARDINALs (16 bytes) describe at least one desktop's work area; anything shorter
    // counts as no work area.
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 16;
}

void X11DockStruts::rescan() {
    // Cleared before the round trips, so events read meanwhile set it again for the next idle
    // pass; the list is emptied first, so while a work area exists no reservation is reported.
    m_dirty = false;
    m_top.clear();
    if (hasWorkArea())
        return;
    xcb_connection_t* c = m_x.connection();
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_x.root()), nullptr),
                                       &std::free);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr),
            &std::free);
        // Unmapped frames hold windows of other desktops or hidden docks. Frames
        // may well be override-redirect (i3's are), so that says nothing.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // The top-level window and its direct children are both tried, covering docks at the top
        // level and docks inside a frame.
        std::vector<xcb_window_t> candidates{children[i]};
        Reply<xcb_query_tree_reply_t> inner(xcb_query_tree_reply(c, xcb_query_tree(c, children[i]), nullptr),
                                            &std::free);
        if (inner) {
            const xcb_window_t* clients = xcb_query_tree_children(inner.get());
            candidates.insert(candidates.end(), clients,
                              clients + xcb_query_tree_children_length(inner.get()));
        }
        for (xcb_window_t window : candidates) {
            if (const std::optional<QRectF> strip = topStrut(window))
                m_top.push_back(*strip);
        }
    }
}

std::optional<QRectF> X11DockStruts::topStrut(xcb_window_t window) {
    xcb_connection_t* c = m_x.connection();
    // Both requests go out before either reply is awaited, costing one round trip instead of two.
    const auto partialCookie = xcb_get_property(c, 0, window, m_strutPartial, XCB_ATOM_CARDINAL, 0, 12);
    const auto plainCookie = xcb_get_property(c, 0, window, m_strut, XCB_ATOM_CARDINAL, 0, 4);
    Reply<xcb_get_property_reply_t> partial(xcb_get_property_reply(c, partialCookie, nullptr), &std::free);
    Reply<xcb_get_property_reply_t> plain(xcb_get_property_reply(c, plainCookie, nullptr), &std::free);

    // The partial strut needs all 12 values (48 bytes), the plain one its 4 (16 bytes).
    const bool hasPartial =
        partial && partial->format == 32 && xcb_get_property_value_length(partial.get()) >= 48;
    const bool hasPlain = plain && plain->format == 32 && xcb_get_property_value_length(plain.get()) >= 16;
    if (!hasPartial && !hasPlain)
        return std::nullopt;
    // A dock that sets its strut later is heard of through its own property changes.
    m_x.select(window, XCB_EVENT_MASK_PROPERTY_CHANGE);

    double height = 0;
    double left = 0;
    // The plain strut spans the whole width of the desktop.
    double right = 1 << 15;
    if (hasPartial) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(partial.get()));
        height = values[strutTop];
        left = values[strutTopStartX];
        // The end x is inclusive: start 0 and end 1919 give left 0 and right 1920, a 1920-pixel
        // strip.
        right = double(values[strutTopEndX]) + 1;
    } else {
        height = static_cast<const std::uint32_t*>(xcb_get_property_value(plain.get()))[strutTop];
    }
    if (height <= 0 || right <= left)
        return std::nullopt;
    // Struts count device pixels; placement works in Qt's scaled coordinates.
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // At ratio 2, a 56-pixel strut from 0 to 1920 becomes the rectangle 0, 0, 960 × 28.
    return QRectF(left / ratio, 0, (right - left) / ratio, height / ratio);
}
