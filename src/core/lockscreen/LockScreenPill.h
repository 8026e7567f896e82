// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QRectF>

class NotchState;
class SessionEvents;

// The pill's window as the controller sees it: shown at a place, or hidden.
class LockPillWindow {
public:
    virtual ~LockPillWindow() = default;
    // Places the window at this frame (desktop coordinates), shows it above
    // other windows without taking the focus.
    virtual void showAt(const QRectF& frame) = 0;
    virtual void hidePill() = 0;
};

// Shows the playing song (or the running timer) in a small window while the
// screen is locked and the lockScreenMusic setting is on. No Linux desktop
// lets a program draw above its lock screen, so the window is an ordinary
// always-on-top one at its place: lockers that leave other windows above them
// show it, those that cover everything hide it.
class LockScreenPill final : public QObject {
    Q_OBJECT

public:
    static constexpr double width = 460;
    static constexpr double height = 150;

    // `screenFrame` tells the frame of the screen the notch is on, none without
    // a screen; `makeWindow` builds the window at its first showing.
    LockScreenPill(NotchState& state, SessionEvents& session,
                   std::function<std::optional<QRectF>()> screenFrame,
                   std::function<std::unique_ptr<LockPillWindow>()> makeWindow, QObject* parent = nullptr);
    ~LockScreenPill() override;

    // Follows lock, unlock and the setting from now on.
    void start();
    // Re-evaluates after a lock or an unlock.
    void update();

    // The screen is locked, as last announced (false at launch whatever the screen shows).
    bool isLocked() const { return m_isLocked; }
    bool isShown() const { return m_shown; }
    // The window, once made; it is never destroyed, only hidden.
    LockPillWindow* window() const { return m_window.get(); }

    // Centred across the screen, its top 38 % of the way down.
    static QRectF frameOn(const QRectF& screen);

private:
    void lockChanged(bool locked);
    void show();
    void hide();

    NotchState& m_state;
    SessionEvents& m_session;
    std::function<std::optional<QRectF>()> m_screenFrame;
    std::function<std::unique_ptr<LockPillWindow>()> m_makeWindow;
    std::unique_ptr<LockPillWindow> m_window;
    bool m_isLocked = false;
    bool m_shown = false;
};
