// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include <QRect>

// The full-screen covers of a keyboard lock. The main cover holds the keyboard
// while it is shown, so key presses reach neither other applications nor the
// desktop's own shortcuts.
class KeyCovers {
public:
    virtual ~KeyCovers() = default;

    // The geometry of every screen, in the system's order.
    virtual std::vector<QRect> screenFrames() const = 0;
    // One cover per screen, the main screen's first.
    virtual void show() = 0;
    // Hides every cover and lets go of the keyboard.
    virtual void hide() = 0;
    // Raises and activates the main cover and takes the keyboard again if
    // someone took it. Returns whether the keyboard is ours now.
    virtual bool takeFocus() = 0;

    // Screens were added, removed or changed geometry. Set once by the owner.
    std::function<void()> onScreensChanged;
    // The main cover has just come on screen: the first moment the keyboard
    // can be taken. Set once by the owner.
    std::function<void()> onShown;
};
