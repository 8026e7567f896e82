#pragma once

#include <functional>

#include <QPointF>

// Where the pointer is anywhere on the desktop, whichever window it is over,
// in the device-independent coordinates of the screens' geometry (y downwards).
class PointerSource {
public:
    virtual ~PointerSource() = default;
    virtual QPointF position() const = 0;

    // Called on the main thread soon after the pointer moved, over any window.
    std::function<void()> onMove;
    // Called on the main thread when a pointer button goes down, over any
    // window; a source that cannot see that never calls it.
    std::function<void()> onPress;
};
