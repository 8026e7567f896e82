#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QRegion>

// What the notch's window needs from the window system beyond Qt. Window
// managers leave that window alone (they would frame it, move it below their
// panels or keep it on one desktop), so staying above other windows, being
// cut to the drawn shape and lending the keyboard to a text field are its own
// jobs. Regions are in the window's device pixels.
class PanelWindowSystem {
public:
    virtual ~PanelWindowSystem() = default;

    // Takes charge of the native window, created and not yet mapped.
    virtual void attach(std::uintptr_t window) = 0;
    // Whether a compositing manager blends translucent windows; without one
    // every transparent pixel inside the drawn area shows black.
    virtual bool isComposited() const = 0;
    // The part of the window that is drawn at all; none restores the full rectangle.
    virtual void setVisibleRegion(const std::optional<QRegion>& region) = 0;
    // The part that takes pointer events; empty lets every event through.
    virtual void setInputRegion(const QRegion& region) = 0;
    // Notes which window has the keyboard, before the panel takes it for a text field.
    virtual void rememberFocus() = 0;
    // Hands the keyboard back to the remembered window, if the panel still has it.
    virtual void giveBackFocus() = 0;

    std::function<void()> onCompositingChanged;
};
