// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/panel/PanelGeometry.h"
#include "core/state/Peek.h"

#include <functional>
#include <optional>
#include <vector>

#include <QRectF>

class NotchState;

// Which screen the notch hangs on and where its shape is on the desktop.
class NotchPlacement final {
public:
    // `live` tells which activities the closed notch shows right now.
    NotchPlacement(NotchState& state, std::function<Live()> live);

    // Chooses the screen, measures the notch into the state's notchSize and
    // returns the panel's frame, hung as the notchPlacement setting says;
    // nothing changes without any screen.
    std::optional<QRectF> place(const std::vector<ScreenInfo>& screens, std::optional<std::size_t> primary);

    bool hasScreen() const { return m_screenFrame.has_value(); }
    std::optional<QRectF> screenFrame() const { return m_screenFrame; }
    // The shape as currently drawn, ears included, in desktop coordinates;
    // empty before the first placement.
    QRectF shapeRect() const;
    // How the notch shows itself now, from the state and what is live.
    PanelGeometry::NotchPresence presence() const;
    // Where it takes the pointer now, in desktop coordinates; none before the
    // first placement or while hidden.
    std::optional<QRectF> hitArea() const;

private:
    NotchState& m_state;
    std::function<Live()> m_live;
    std::optional<QRectF> m_screenFrame;
    double m_top = 0;
};
