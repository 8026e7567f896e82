// SPDX-License-Identifier: GPL-3.0-or-later
#include "LockScreenPill.h"

#include "core/state/NotchState.h"
#include "platform/SessionEvents.h"

#include <QPointer>

LockScreenPill::LockScreenPill(NotchState& state, SessionEvents& session,
                               std::function<std::optional<QRectF>()> screenFrame,
                               std::function<std::unique_ptr<LockPillWindow>()> makeWindow, QObject* parent)
    : QObject(parent), m_state(state), m_session(session), m_screenFrame(std::move(screenFrame)),
      m_makeWindow(std::move(makeWindow)) {}

LockScreenPill::~LockScreenPill() {
    // Dropping the callback keeps the session from holding a lambda that targets this object after
    // it is gone.
    m_session.onLockChange = nullptr;
}

void LockScreenPill::start() {
    // The QPointer makes a lock event that arrives after destruction a no-op, since onLockChange
    // is a plain callback not bound to this object's lifetime.
    QPointer<LockScreenPill> self(this);
    m_session.onLockChange = [self](bool locked) {
        if (self)
            self->lockChanged(locked);
    };
    // This uses the signal's value instead of re-reading the setting, and `this` as context ends
    // the connection with the object.
    connect(&m_state, &NotchState::lockScreenMusicChanged, this, [this](bool on) {
        if (m_isLocked && on)
            show();
        else
            hide();
    });
}

void LockScreenPill::lockChanged(bool locked) {
    // Stored before update(), which reads m_isLocked.
    m_isLocked = locked;
    update();
}

void LockScreenPill::update() {
    if (m_isLocked && m_state.lockScreenMusic())
        show();
    else
        hide();
}

QRectF LockScreenPill::frameOn(const QRectF& screen) {
    // Example: a screen at (0,0) sized 1920x1080 gives x = 960 - 230 = 730, y = 0.38 * 1080 =
    // 410.4, with a size of 460x150.
    return {screen.center().x() - width / 2, screen.top() + 0.38 * screen.height(), width, height};
}

void LockScreenPill::show() {
    // Without a screen this returns before making the window, and m_shown keeps its previous
    // value.
    const std::optional<QRectF> screen = m_screenFrame ? m_screenFrame() : std::nullopt;
    if (!screen)
        return;
    // The window is made once, on the first show. If the factory returns null, the next show tries
    // again.
    if (!m_window && m_makeWindow)
        m_window = m_makeWindow();
    if (!m_window)
        return;
    m_window->showAt(frameOn(*screen));
    m_shown = true;
}

void LockScreenPill::hide() {
    if (m_window)
        m_window->hidePill();
    // Marked hidden even when no window was ever made.
    m_shown = false;
}
