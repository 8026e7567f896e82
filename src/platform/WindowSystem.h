// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QPainterPath>
#include <QRegion>
#include <QTransform>

// What the window system does for the notch's own window. Window managers
// leave that window alone (each of them framed, moved or hid a managed one in
// its own way), so staying above other windows, being cut to the drawn shape
// and lending the keyboard to a text field are done here. Windows are native
// window ids; regions are in device pixels.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Takes charge of the window, created and not yet mapped: from then on it
    // is kept above the windows a window manager places.
    virtual void attach(std::uintptr_t window) = 0;
    // The part of the window that is drawn at all; none restores the full rectangle.
    virtual void setBounding(std::uintptr_t window, const std::optional<QRegion>& region) = 0;
    // The part of the window that takes pointer events; everything else passes
    // to the windows below. An empty region lets every event through.
    virtual void setInput(std::uintptr_t window, const QRegion& region) = 0;
    // Whether translucent windows are composited (a compositing manager runs).
    virtual bool isComposited() const = 0;
    // Notes which window has the keyboard, before the window takes it for a text field.
    virtual void rememberFocus(std::uintptr_t window) = 0;
    // Hands the keyboard back to the remembered window, if the window still has it.
    virtual void giveBackFocus(std::uintptr_t window) = 0;
    // Gives the keyboard to the window now. Asked for by a script, a shortcut or a
    // click on a text field, so it must not be lost to an older event's timestamp.
    virtual void takeFocus(std::uintptr_t window) = 0;

    // Called on the main thread when a compositing manager starts or stops.
    std::function<void()> onCompositingChange;
};

// A drawn outline, in the window's logical coordinates, as the device-pixel
// region the calls above take: a pixel belongs to it when the outline covers
// its centre. An empty outline is an empty region.
inline QRegion regionOfOutline(const QPainterPath& outline, double devicePixelRatio) {
    if (outline.isEmpty())
        return {};
    QTransform scale;
    scale.scale(devicePixelRatio, devicePixelRatio);
    return QRegion(scale.map(outline).toFillPolygon().toPolygon(), Qt::WindingFill);
}
