// SPDX-License-Identifier: GPL-3.0-or-later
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

// Where the notch hangs on a screen with a top panel (the notchPlacement
// setting): from the panel's lower edge, so what the panel holds at its centre
// (a clock) stays visible, or from the screen's top edge over the panel's centre.
enum class NotchAnchor { belowPanel, topEdge };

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
QSizeF measureNotch(const ScreenInfo& screen, NotchAnchor anchor = NotchAnchor::topEdge);
// The available area once the top strips reserved by docks (in desktop
// coordinates) that reach into the screen are taken off its top.
QRectF availableBelowDocks(const QRectF& frame, const QRectF& available, const std::vector<QRectF>& topDocks);
// The y the panel hangs from: the screen's top, or the lower edge of its top
// panel. An area whose top lies a quarter of the screen down is no top panel.
double hangingTop(const ScreenInfo& screen, NotchAnchor anchor);
// The panel hangs from `top`, centred on the screen.
QRectF panelFrame(const QRectF& screenFrame, double top);
QRectF panelFrame(const QRectF& screenFrame);
// The drawn shape with its ears: centred on the screen, its top at `top`.
QRectF shapeRect(const QRectF& screenFrame, double top, QSizeF size, double ear);
QRectF grown(const QRectF& rect, double margin);

// How the closed notch shows itself. Over a full-screen program (the notch
// quiet) there is no notch to continue: nothing is drawn and nothing takes the
// pointer. With "hide when nothing is live" on and no song, timer or lock,
// nothing is drawn either, but a thin strip at the top of the bare notch's
// place still takes the pointer, so a hover there opens the card. The card and
// a peek (one that still shows when quiet) are always drawn.
enum class NotchPresence { drawn, strip, hidden };
struct PresenceFacts {
    bool quiet = false;
    bool open = false;
    bool peekShowing = false;
    bool hideWhenIdle = false;
    // A song, a countdown or a keyboard lock shows beside the notch.
    bool anythingLive = false;
};
NotchPresence notchPresence(const PresenceFacts& facts);

// The hidden notch's strip is this tall, as wide as the shape.
inline constexpr double stripHeight = 3;
// Where the notch takes the pointer and a hover may open it: the shape with a
// margin, the strip, or nowhere.
std::optional<QRectF> hitArea(const QRectF& shape, NotchPresence presence);

} // namespace PanelGeometry
