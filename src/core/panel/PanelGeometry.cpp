// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelGeometry.h"

#include <algorithm>

namespace PanelGeometry {

// A screen with a camera housing wins even over the primary. For example, with screens [plain,
// notched] and primary 0, the answer is 1. A primary index past the end is ignored, and an empty
// list gives nothing.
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

namespace {

bool hasCameraNotch(const ScreenInfo& screen) {
    // Both side areas must be present; only their presence is tested here, not their size.
    return screen.safeAreaTop > 0 && screen.leftAreaWidth && screen.rightAreaWidth;
}

// With y downwards the top panel runs from the frame's top down to the top of
// the available area.
double topPanelHeight(const ScreenInfo& screen) {
    const double height = screen.available.top() - screen.frame.top();
    // Example: frame top 0 and height 1080, available top 32 gives 32. An available top of 300 is
    // beyond 1080 / 4 = 270, so it gives 0, as does an available area starting at the frame's top.
    return height > 0 && height < screen.frame.height() / 4 ? height : 0;
}

} // namespace

QSizeF measureNotch(const ScreenInfo& screen, NotchAnchor anchor) {
    if (hasCameraNotch(screen)) {
        // The notch is the stretch between the two side areas, at least 120 wide. For example,
        // 1512 - 660 - 660 = 192.
        const double width = screen.frame.width() - *screen.leftAreaWidth - *screen.rightAreaWidth;
        return {std::max(width, 120.0), screen.safeAreaTop};
    }
    // Below a panel the notch is the bare block; over it, as tall as the panel.
    const double menuBar = anchor == NotchAnchor::belowPanel ? 0 : topPanelHeight(screen);
    // The height is clamped to 24..32. Below a panel this always gives 24; over a 40-point panel
    // it gives 32.
    return {185, std::min(std::max(menuBar, 24.0), 32.0)};
}

QRectF availableBelowDocks(const QRectF& frame, const QRectF& available,
                           const std::vector<QRectF>& topDocks) {
    double top = available.top();
    for (const QRectF& dock : topDocks) {
        // A strip that misses the screen sideways, or ends above it, reserves nothing here.
        if (dock.right() <= frame.left() || dock.left() >= frame.right() || dock.bottom() <= frame.top())
            continue;
        // The lowest reaching dock sets the top.
        top = std::max(top, dock.bottom());
    }
    QRectF result = available;
    // The top is clamped to the available bottom, so a dock reaching past it leaves an empty area
    // rather than an inverted one.
    result.setTop(std::min(top, available.bottom()));
    return result;
}

double hangingTop(const ScreenInfo& screen, NotchAnchor anchor) {
    // On a screen with a camera notch the panel hangs from the top edge whatever the anchor says.
    if (anchor == NotchAnchor::topEdge || hasCameraNotch(screen))
        return screen.frame.top();
    return screen.frame.top() + topPanelHeight(screen);
}

QRectF panelFrame(const QRectF& screenFrame, double top) {
    // Example: a screen frame at x 0 and 1920 wide has its centre at 960, so the 800-wide panel
    // starts at 560.
    return {screenFrame.center().x() - panelSize.width() / 2, top, panelSize.width(), panelSize.height()};
}

QRectF panelFrame(const QRectF& screenFrame) {
    return panelFrame(screenFrame, screenFrame.top());
}

QRectF shapeRect(const QRectF& screenFrame, double top, QSizeF size, double ear) {
    const double width = size.width() + 2 * ear;
    // Example: a body 185 wide with 6-point ears makes a shape 197 wide, starting 98.5 left of the
    // screen's centre.
    return {screenFrame.center().x() - width / 2, top, width, size.height()};
}

QRectF grown(const QRectF& rect, double margin) {
    return rect.adjusted(-margin, -margin, margin, margin);
}

NotchPresence notchPresence(const PresenceFacts& facts) {
    // The checks run in order: an open card or a peek beats quiet, and quiet beats hiding when
    // idle.
    if (facts.open || facts.peekShowing)
        return NotchPresence::drawn;
    if (facts.quiet)
        return NotchPresence::hidden;
    if (facts.hideWhenIdle && !facts.anythingLive)
        return NotchPresence::strip;
    return NotchPresence::drawn;
}

std::optional<QRectF> hitArea(const QRectF& shape, NotchPresence presence) {
    switch (presence) {
    case NotchPresence::drawn:
        return grown(shape, hitMargin);
    case NotchPresence::strip:
        // The strip keeps the shape's top and width but is only stripHeight tall and has no
        // margin.
        return QRectF(shape.left(), shape.top(), shape.width(), stripHeight);
    case NotchPresence::hidden:
        break;
    }
    return std::nullopt;
}

} // namespace PanelGeometry
