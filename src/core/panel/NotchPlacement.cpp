// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchPlacement.h"

#include "core/panel/NotchGeometry.h"
#include "core/state/NotchState.h"

NotchPlacement::NotchPlacement(NotchState& state, std::function<Live()> live)
    : m_state(state), m_live(std::move(live)) {}

// Chooses the screen, reads the hanging anchor from the notchPlacement setting and keeps the
// screen frame and hanging top, which shapeRect and hitArea later read. Without any screen it
// returns nothing and leaves the earlier frame and top as they were.
std::optional<QRectF> NotchPlacement::place(const std::vector<ScreenInfo>& screens,
                                            std::optional<std::size_t> primary) {
    const std::optional<std::size_t> chosen = PanelGeometry::chooseScreen(screens, primary);
    if (!chosen)
        return std::nullopt;
    const ScreenInfo& screen = screens[*chosen];
    // Any setting other than "topEdge" hangs the notch below the panel.
    const NotchAnchor anchor =
        m_state.notchPlacement() == QLatin1String("topEdge") ? NotchAnchor::topEdge : NotchAnchor::belowPanel;
    m_screenFrame = screen.frame;
    m_top = PanelGeometry::hangingTop(screen, anchor);
    // The measured size goes into the state, where notchGeometry picks it up on later calls.
    m_state.setNotchSize(PanelGeometry::measureNotch(screen, anchor));
    return PanelGeometry::panelFrame(screen.frame, m_top);
}

QRectF NotchPlacement::shapeRect() const {
    if (!m_screenFrame)
        return {};
    // The geometry is worked out again on every call from the current state and live activities,
    // so the shape follows the notch opening, peeks and songs without a new placement.
    const NotchGeometry geometry = notchGeometry(m_state, m_live());
    return PanelGeometry::shapeRect(*m_screenFrame, m_top, geometry.body, geometry.ear);
}

PanelGeometry::NotchPresence NotchPlacement::presence() const {
    const Live live = m_live();
    PanelGeometry::PresenceFacts facts;
    facts.quiet = m_state.quiet();
    facts.open = m_state.isOpen();
    facts.peekShowing = m_state.peek().has_value();
    facts.hideWhenIdle = m_state.hideWhenIdle();
    // A song counts only while showMusic is on; a timer or a keyboard lock counts regardless.
    facts.anythingLive = (live.music && m_state.showMusic()) || live.timer || live.locked;
    return PanelGeometry::notchPresence(facts);
}

std::optional<QRectF> NotchPlacement::hitArea() const {
    if (!m_screenFrame)
        return std::nullopt;
    return PanelGeometry::hitArea(shapeRect(), presence());
}
