#include "NotchPlacement.h"

#include "core/panel/NotchGeometry.h"
#include "core/state/NotchState.h"

NotchPlacement::NotchPlacement(NotchState& state, std::function<Live()> live)
    : m_state(state), m_live(std::move(live)) {}

std::optional<QRectF> NotchPlacement::place(const std::vector<ScreenInfo>& screens,
                                            std::optional<std::size_t> primary) {
    const std::optional<std::size_t> chosen = PanelGeometry::chooseScreen(screens, primary);
    if (!chosen)
        return std::nullopt;
    const ScreenInfo& screen = screens[*chosen];
    m_screenFrame = screen.frame;
    m_state.setNotchSize(PanelGeometry::measureNotch(screen));
    return PanelGeometry::panelFrame(screen.frame);
}

QRectF NotchPlacement::shapeRect() const {
    if (!m_screenFrame)
        return {};
    const NotchGeometry geometry = notchGeometry(m_state, m_live());
    return PanelGeometry::shapeRect(*m_screenFrame, geometry.body, geometry.ear);
}
