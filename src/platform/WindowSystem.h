#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QRegion>

// What the window system does for the notch's own window: stacking hints, the
// window's drawn and clickable shapes, and whether a compositing manager runs.
// Windows are native window ids; regions are in device pixels.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Asks the window manager, before the window is first mapped, to keep it
    // above other windows, on every desktop, and out of the taskbar and pager.
    virtual void keepOnEveryDesktopAbove(std::uintptr_t window) = 0;
    // The part of the window that is drawn at all; none restores the full rectangle.
    virtual void setBounding(std::uintptr_t window, const std::optional<QRegion>& region) = 0;
    // The part of the window that takes pointer events; everything else passes
    // to the windows below. An empty region lets every event through.
    virtual void setInput(std::uintptr_t window, const QRegion& region) = 0;
    // Whether translucent windows are composited (a compositing manager runs).
    virtual bool isComposited() const = 0;

    // Called on the main thread when a compositing manager starts or stops.
    std::function<void()> onCompositingChange;
};
