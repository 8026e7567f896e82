// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include <QRectF>

// Space that docks and panels reserve along the top of the desktop, for window
// managers that publish no work area of their own (i3 leaves i3bar's strut on
// its dock window and sets no _NET_WORKAREA). Where a work area exists, the
// screens' available geometry already holds it and this reports nothing.
class DockStruts {
public:
    virtual ~DockStruts() = default;
    // Reserved strips at the top, in the screens' device-independent
    // coordinates: each spans the dock's width from the desktop's top edge down
    // to the dock's lower edge.
    virtual std::vector<QRectF> topReservations() const = 0;

    std::function<void()> onChange;
};
