#pragma once

#include "core/keylock/KeyboardLock.h"

#include <memory>

class Clock;
class CoverWindows;
class LogindSessionEvents;
class QProcessStarter;
class QtKeyMonitor;
class ScreenSaverInhibitor;
class XcbActiveWindow;
class XcbKeyboardGrab;

// The Linux services of the keyboard lock, created before the models and
// kept for the life of the process.
class KeyLockPlatform final {
public:
    KeyLockPlatform();
    ~KeyLockPlatform();

    const KeyLockServices* services() const { return m_services.get(); }
    // The main cover shows this model; called once the models exist.
    void attach(KeyboardLock& lock, const Clock& clock);

private:
    std::unique_ptr<QProcessStarter> m_processes;
    std::unique_ptr<QtKeyMonitor> m_keys;
    std::unique_ptr<XcbKeyboardGrab> m_grab;
    std::unique_ptr<CoverWindows> m_covers;
    std::unique_ptr<LogindSessionEvents> m_session;
    std::unique_ptr<ScreenSaverInhibitor> m_display;
    std::unique_ptr<XcbActiveWindow> m_activeWindow;
    std::unique_ptr<KeyLockServices> m_services;
};
