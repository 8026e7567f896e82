#pragma once

#include <optional>
#include <vector>

#include <QRectF>
#include <QSizeF>

// A screen as placement sees it, in Qt's device-independent coordinates
// (origin at the top left of the desktop, y downwards). Everything after the
// two rectangles has an initialiser, so a screen may be given by them alone.
struct ScreenInfo {
    QRectF frame;
    // The frame minus panels and docks; its top edge is the menu bar's bottom.
    QRectF available;
    // A camera housing's height at the top edge, and the menu-bar areas left and
    // right of it. X11 has no way to learn them: they stay 0 and absent there,
    // and the no-notch measurement applies.
    double safeAreaTop = 0;
    std::optional<double> leftAreaWidth{};
    std::optional<double> rightAreaWidth{};
};

// The arithmetic of the panel's placement, free of any real screen.
namespace PanelGeometry {

// The panel window: large enough for the open card with its shadow.
inline constexpr QSizeF panelSize{800, 340};
// The open card's body, without its ears.
inline constexpr QSizeF openSize{640, 226};
// The panel takes pointer events, and a hover may open the notch, this close to the shape.
inline constexpr double hitMargin = 3;
// The open card stays open while the pointer is this close to it.
inline constexpr double keepOpenMargin = 16;

// The first screen with a camera notch, else the primary one, else the first one.
std::optional<std::size_t> chooseScreen(const std::vector<ScreenInfo>& screens,
                                        std::optional<std::size_t> primary);
QSizeF measureNotch(const ScreenInfo& screen);
// The panel hangs from the screen's top edge, centred on it.
QRectF panelFrame(const QRectF& screenFrame);
// The drawn shape with its ears: centred on the screen, its top on the screen's top.
QRectF shapeRect(const QRectF& screenFrame, QSizeF size, double ear);
QRectF grown(const QRectF& rect, double margin);

} // namespace PanelGeometry
