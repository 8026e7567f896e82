/*
 * Creates the Linux keyboard-lock services and packs references to them into one KeyLockServices
 * value. Members are built in declaration order, so the keyboard grab exists before the
 * CoverWindows that takes it, and m_services comes last, made from the finished objects. attach
 * later hands the model and clock to the covers.
 */
#include "KeyLockPlatform.h"

#include "platform/linux/LogindSessionEvents.h"
#include "platform/linux/QProcessStarter.h"
#include "platform/linux/QtKeyMonitor.h"
#include "platform/linux/ScreenSaverInhibitor.h"
#include "platform/linux/XcbActiveWindow.h"
#include "platform/linux/XcbKeyboardGrab.h"
#include "ui/keylock/CoverWindows.h"

KeyLockPlatform::KeyLockPlatform()
    : m_processes(std::make_unique<QProcessStarter>()), m_keys(std::make_unique<QtKeyMonitor>()),
      m_grab(std::make_unique<XcbKeyboardGrab>()), m_covers(std::make_unique<CoverWindows>(*m_grab)),
      m_session(
          std::make_unique<LogindSessionEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus())),
      m_display(std::make_unique<ScreenSaverInhibitor>(QDBusConnection::sessionBus())),
      m_activeWindow(std::make_unique<XcbActiveWindow>()),
      m_services(std::make_unique<KeyLockServices>(
          KeyLockServices{*m_processes, *m_covers, *m_keys, *m_session, *m_display, *m_activeWindow})) {}

// Defaulted here, where the service types are complete, since the header only forward-declares
// them for its unique_ptr members.
KeyLockPlatform::~KeyLockPlatform() = default;

void KeyLockPlatform::attach(KeyboardLock& lock, const Clock& clock) {
    m_covers->setModel(lock, clock);
}
