// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11WindowSystem.h"

#include "platform/Log.h"
#include "platform/linux/X11Compositor.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11StackingGuard.h"
#include "platform/linux/X11WindowShape.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <xcb/xcb.h>

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::uint32_t focusedWindow(xcb_connection_t* c) {
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr),
                                             &std::free);
    return focus ? focus->focus : 0;
}

// Xwayland names its outputs XWAYLAND0, XWAYLAND1…; the extension of that
// name only came with Xwayland 23.
bool isXwayland() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [](const QScreen* screen) {
        return screen->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

bool isViewable(xcb_connection_t* c, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error), &std::free);
    std::free(error);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

X11WindowSystem::X11WindowSystem()
    : m_compositor(std::make_unique<X11Compositor>()), m_stacking(std::make_unique<X11StackingGuard>()) {
    m_compositor->onChange = [this] {
        if (onCompositingChange)
            onCompositingChange();
    };
}

X11WindowSystem::~X11WindowSystem() = default;

void X11WindowSystem::attach(std::uintptr_t id) {
    const auto window = static_cast<std::uint32_t>(id);
    if (xcb_connection_t* c = X11Connection::connection(); c && window) {
        // Compositors draw a shadow around a window's whole rectangle, which
        // here is 800 × 340 of clear pixels; picom and compton leave a window
        // without one when it asks so.
        if (const xcb_atom_t shadow = X11Connection::internAtom("_COMPTON_SHADOW")) {
            const std::uint32_t none = 0;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, shadow, XCB_ATOM_CARDINAL, 32, 1, &none);
            xcb_flush(c);
        }
    }
    m_stacking->watch(window);
    if (X11Connection::connection() && isXwayland()) {
        // X clients cannot see the Wayland desktop's panels or stacking: the
        // compositor alone decides, and some put unmanaged X windows below
        // their own or elsewhere.
        systemLog(QStringLiteral("running through Xwayland: the Wayland compositor decides whether the notch "
                                 "stays on top, and its top panel is unknown, so the notch hangs from the "
                                 "screen's top edge"));
    }
}

bool X11WindowSystem::isComposited() const {
    return m_compositor->isActive();
}

void X11WindowSystem::setBounding(std::uintptr_t window, const std::optional<QRegion>& region) {
    X11WindowShape::setBounding(static_cast<std::uint32_t>(window), region);
}

void X11WindowSystem::setInput(std::uintptr_t window, const QRegion& region) {
    X11WindowShape::setInput(static_cast<std::uint32_t>(window), region);
}

void X11WindowSystem::rememberFocus(std::uintptr_t window) {
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !window)
        return;
    const std::uint32_t focus = focusedWindow(c);
    // None and PointerRoot (0 and 1) name no window; the panel itself is no window to return to.
    if (focus > XCB_INPUT_FOCUS_POINTER_ROOT && focus != window)
        m_focusBefore = focus;
}

void X11WindowSystem::takeFocus(std::uintptr_t window) {
    xcb_connection_t* c = X11Connection::connection();
    if (!c || !window || !isViewable(c, static_cast<xcb_window_t>(window)))
        return;
    // Qt stamps its own request with the time of the last event it saw; when the
    // open came over D-Bus, a focus change the window manager made since then is
    // newer and the server quietly refuses the request. CurrentTime is never older.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME);
    xcb_flush(c);
}

void X11WindowSystem::giveBackFocus(std::uintptr_t window) {
    xcb_connection_t* c = X11Connection::connection();
    const std::uint32_t before = m_focusBefore;
    m_focusBefore = 0;
    // The user may have clicked into another window meanwhile: that one keeps it.
    if (!c || !window || focusedWindow(c) != window)
        return;
    if (before && isViewable(c, before))
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, before, XCB_CURRENT_TIME);
    else
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    xcb_flush(c);
}
