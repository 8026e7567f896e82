#include "PanelGeometry.h"

#include <algorithm>

namespace PanelGeometry {

std::optional<std::size_t> chooseScreen(const std::vector<ScreenInfo>& screens,
                                        std::optional<std::size_t> primary) {
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].safeAreaTop > 0)
            return i;
    }
    if (primary && *primary < screens.size())
        return primary;
    if (!screens.empty())
        return 0;
    return std::nullopt;
}

QSizeF measureNotch(const ScreenInfo& screen) {
    if (screen.safeAreaTop > 0 && screen.leftAreaWidth && screen.rightAreaWidth) {
        const double width = screen.frame.width() - *screen.leftAreaWidth - *screen.rightAreaWidth;
        return {std::max(width, 120.0), screen.safeAreaTop};
    }
    // With y downwards the menu bar runs from the frame's top down to the top of
    // the available area.
    const double menuBar = screen.available.top() - screen.frame.top();
    return {185, std::min(std::max(menuBar, 24.0), 32.0)};
}

QRectF panelFrame(const QRectF& screenFrame) {
    return {screenFrame.center().x() - panelSize.width() / 2, screenFrame.top(), panelSize.width(),
            panelSize.height()};
}

QRectF shapeRect(const QRectF& screenFrame, QSizeF size, double ear) {
    const double width = size.width() + 2 * ear;
    return {screenFrame.center().x() - width / 2, screenFrame.top(), width, size.height()};
}

QRectF grown(const QRectF& rect, double margin) {
    return rect.adjusted(-margin, -margin, margin, margin);
}

} // namespace PanelGeometry
