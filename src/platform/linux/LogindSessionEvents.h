// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QDBusMessage;

// Sleep and waking, screen lock and unlock and user switching, as logind
// (system bus) and the desktop's screen saver (session bus) announce them. Only
// the owners of the well-known names are listened to, so another program on the
// bus cannot end a keyboard lock, or show the lock-screen pill, by sending
// look-alike signals.
class LogindSessionEvents final : public QObject, public SessionEvents {
    Q_OBJECT

public:
    LogindSessionEvents(QDBusConnection system, QDBusConnection session, QObject* parent = nullptr);

    // Our logind session's object path, once logind has told us; empty before.
    QString sessionPath() const { return m_sessionPath; }

private slots:
    void prepareForSleep(bool starting);
    void sessionLocked();
    void sessionUnlocked();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void followSession(const QString& path);
    void post(SessionEvent event);
    void lockChanged(bool locked);

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionPath;
};
