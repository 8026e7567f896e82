// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11StackingGuard.h"

#include "platform/Log.h"

#include <cstdlib>
#include <memory>

#include <QString>

namespace {

// Frees an XCB reply with std::free when it leaves scope, on every early return too.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// More restacks than this within a second means another program fights over
// the top; the panel then stops answering until the second is over.
constexpr int maxRaisesPerSecond = 10;

} // namespace

namespace PanelStacking {

// Walks bottom to top and skips windows that are unmanaged, not viewable or clear of the panel.
// Any covering full-screen window cancels the raise; otherwise the last match wins. For A and B
// both covering with a menu between them, B is returned; were B full screen, none.
std::optional<std::uint32_t> raiseAbove(const std::vector<StackedWindow>& above) {
    std::optional<std::uint32_t> topmost;
    for (const StackedWindow& window : above) {
        if (!window.managed || !window.viewable || !window.overlapsPanel)
            continue;
        if (window.fullScreen)
            return std::nullopt;
        topmost = window.id;
    }
    return topmost;
}

} // namespace PanelStacking

X11StackingGuard::X11StackingGuard() {
    if (!m_x.isOpen())
        return;
    m_wmState = m_x.atom("WM_STATE");
    m_netWmState = m_x.atom("_NET_WM_STATE");
    m_fullScreen = m_x.atom("_NET_WM_STATE_FULLSCREEN");
    m_x.onEvent = [this](const xcb_generic_event_t& event) { onEvent(event); };
    // Restacking is answered once per burst of events, after the queue is empty.
    m_x.onIdle = [this] {
        if (m_dirty)
            check();
    };
}

void X11StackingGuard::watch(std::uint32_t panel) {
    if (!m_x.isOpen() || !panel)
        return;
    m_panel = panel;
    // Substructure events on the root report every top-level window moving, restacking, mapping or
    // being reparented.
    m_x.select(m_x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    m_burst.start();
    // The panel may already be covered when watching begins, so it is checked at once.
    check();
}

void X11StackingGuard::onEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
        m_dirty = true;
        break;
    // Property events come only from clients selected in isFullScreen, since the root is selected
    // for substructure events alone.
    case XCB_PROPERTY_NOTIFY:
        // A full-screen window we stayed below changed its state.
        if (reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == m_netWmState)
            m_dirty = true;
        break;
    default:
        // Errors land here too: a window that vanished between two requests.
        break;
    }
}

void X11StackingGuard::check() {
    // Cleared before the round trips, so events read meanwhile set it again and lead to one more
    // check.
    m_dirty = false;
    const std::optional<std::uint32_t> sibling = PanelStacking::raiseAbove(windowsAbovePanel());
    if (!sibling || !mayRaise())
        return;
    // Sibling with Above puts the panel directly over that window rather than at the very top;
    // both are children of the root.
    const std::uint32_t values[] = {*sibling, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_x.connection(), m_panel, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_flush(m_x.connection());
}

bool X11StackingGuard::mayRaise() {
    // The window is fixed, not sliding: it restarts on the first call at least 1000 ms after the
    // last restart, and the eleventh raise within one window is refused.
    if (m_burst.elapsed() >= 1000) {
        m_burst.restart();
        m_raisesInBurst = 0;
    }
    if (++m_raisesInBurst <= maxRaisesPerSecond)
        return true;
    // Logged once for the object's lifetime, since m_warned is never reset.
    if (!m_warned) {
        m_warned = true;
        systemLog(QStringLiteral("another window keeps covering the notch; it is raised again at most %1 "
                                 "times a second")
                      .arg(maxRaisesPerSecond));
    }
    return false;
}

std::vector<StackedWindow> X11StackingGuard::windowsAbovePanel() {
    xcb_connection_t* c = m_x.connection();
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_x.root()), nullptr),
                                       &std::free);
    if (!tree)
        return {};
    // QueryTree lists children in stacking order, bottom first, so everything after the panel's
    // index lies above it.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int panelIndex = -1;
    for (int i = 0; i < count; ++i) {
        if (children[i] == m_panel)
            panelIndex = i;
    }
    // A panel that is not a direct child of the root leaves nothing to raise above.
    if (panelIndex < 0)
        return {};

    Reply<xcb_get_geometry_reply_t> panel(xcb_get_geometry_reply(c, xcb_get_geometry(c, m_panel), nullptr),
                                          &std::free);
    if (!panel)
        return {};
    // Usually only a window or two lie above the panel; their questions go out together.
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    // All attribute and geometry requests go out before any reply is read, so the whole list costs
    // one round trip.
    for (int i = panelIndex + 1; i < count; ++i) {
        attributeCookies.push_back(xcb_get_window_attributes(c, children[i]));
        geometryCookies.push_back(xcb_get_geometry(c, children[i]));
    }
    std::vector<StackedWindow> above;
    for (int i = panelIndex + 1; i < count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - panelIndex - 1);
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributeCookies[k], nullptr), &std::free);
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookies[k], nullptr),
                                                 &std::free);
        if (!attributes || !geometry)
            continue;
        StackedWindow window;
        window.id = children[i];
        // An InputOnly window draws nothing, so it cannot cover the panel.
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                          attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        const int border = geometry->border_width;
        // X and y mark the outer corner, while width and height exclude the border, so the extent
        // adds twice the border. Touching edges do not overlap: with the panel at x 560, a window
        // at x 0 with width 560 gives 560 > 560, which is false.
        window.overlapsPanel =
            geometry->x < panel->x + panel->width && geometry->x + geometry->width + 2 * border > panel->x &&
            geometry->y < panel->y + panel->height && geometry->y + geometry->height + 2 * border > panel->y;
        // clientOf and isFullScreen cost round trips, so they run only for windows that raiseAbove
        // could act on.
        window.managed = false;
        if (window.viewable && window.overlapsPanel) {
            const xcb_window_t client = clientOf(children[i]);
            window.managed = client != 0;
            window.fullScreen = client && isFullScreen(client);
        }
        above.push_back(window);
    }
    return above;
}

xcb_window_t X11StackingGuard::clientOf(xcb_window_t topLevel) {
    xcb_connection_t* c = m_x.connection();
    // The top-level itself, or inside the window manager's frame the first
    // window that carries WM_STATE.
    std::vector<xcb_window_t> level{topLevel};
    xcb_window_t client = 0;
    // Breadth first over at most three levels (the top-level, its children, their children),
    // stopping at the first level that holds a client.
    for (int depth = 0; depth < 3 && !client && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t window : level) {
            // A length of 0 asks only for the property's type; a type of None means the window has
            // no WM_STATE.
            Reply<xcb_get_property_reply_t> state(
                xcb_get_property_reply(
                    c, xcb_get_property(c, 0, window, m_wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr),
                &std::free);
            if (state && state->type != XCB_ATOM_NONE) {
                client = window;
                break;
            }
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                               &std::free);
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
        level = std::move(next);
    }
    return client;
}

bool X11StackingGuard::isFullScreen(xcb_window_t client) {
    xcb_connection_t* c = m_x.connection();
    Reply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(c, xcb_get_property(c, 0, client, m_netWmState, XCB_ATOM_ATOM, 0, 64),
                               nullptr),
        &std::free);
    // At most 64 atoms are read; a missing property, or one of another format, counts as not full
    // screen.
    if (!state || state->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.get()));
    // The value length is in bytes, so dividing by 4 gives the number of 32-bit atoms.
    const int count = xcb_get_property_value_length(state.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == m_fullScreen) {
            // Leaving full screen may change nothing in the stacking; its state
            // change is the cue to look again.
            m_x.select(client, XCB_EVENT_MASK_PROPERTY_CHANGE);
            return true;
        }
    }
    return false;
}
