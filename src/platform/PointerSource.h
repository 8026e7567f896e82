// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QPointF>

// Where the pointer is anywhere on the desktop, whichever window it is over,
// in the device-independent coordinates of the screens' geometry (y downwards).
class PointerSource {
public:
    virtual ~PointerSource() = default;
    virtual QPointF position() const = 0;

    // Whether moves and presses over other clients' windows are reported.
    // Following them costs a wake-up for every move anywhere on the desktop,
    // so it is asked for only while something depends on it; the notch's own
    // window reports the pointer entering and leaving it in any case.
    virtual void followEverywhere(bool follow) = 0;

    // Called on the main thread soon after the pointer moved, over any window,
    // while following everywhere.
    std::function<void()> onMove;
    // Called on the main thread when a pointer button goes down, over any
    // window, while following everywhere; a source that cannot see that never
    // calls it.
    std::function<void()> onPress;
};
