// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogindSessionEvents.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// Names of the logind service, its manager object and the interfaces used on it.
const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

LogindSessionEvents::LogindSessionEvents(QDBusConnection system, QDBusConnection session, QObject* parent)
    : QObject(parent), m_system(std::move(system)), m_session(std::move(session)) {
    // Each bus is optional; with one not connected, none of its signals are subscribed and the
    // events they feed are never posted.
    if (m_system.isConnected()) {
        // logind sends PrepareForSleep(true) before suspending and PrepareForSleep(false) after
        // resuming.
        m_system.connect(login1, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                         SLOT(prepareForSleep(bool)));
        // Our own session: the one this process belongs to.
        QDBusMessage call = QDBusMessage::createMethodCall(login1, managerPath, managerInterface,
                                                           QStringLiteral("GetSessionByPID"));
        // GetSessionByPID takes the process id as a 32-bit unsigned integer and replies with the
        // session's object path.
        call << static_cast<quint32>(QCoreApplication::applicationPid());
        // The call is asynchronous so construction does not wait on the bus; the watcher is
        // parented to this object and deletes itself once answered.
        auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *done;
            // When the process is in no logind session the reply is an error and no session is
            // followed; screen saver signals still arrive.
            if (reply.isValid())
                followSession(reply.value().path());
        });
    }
    if (m_session.isConnected()) {
        // KDE serves the freedesktop name at two paths, GNOME its own name;
        // any path of the name's owner will do.
        m_session.connect(QStringLiteral("org.freedesktop.ScreenSaver"), QString(),
                          QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"),
                          this, SLOT(screenSaverActiveChanged(bool)));
        m_session.connect(QStringLiteral("org.gnome.ScreenSaver"), QString(),
                          QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                          SLOT(screenSaverActiveChanged(bool)));
    }
}

void LogindSessionEvents::followSession(const QString& path) {
    // Only the first non-empty path is followed; any later call is ignored, so the session signals
    // are never subscribed twice.
    if (path.isEmpty() || !m_sessionPath.isEmpty())
        return;
    m_sessionPath = path;
    m_system.connect(login1, path, sessionInterface, QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    m_system.connect(login1, path, sessionInterface, QStringLiteral("Unlock"), this, SLOT(sessionUnlocked()));
    // PropertiesChanged carries the LockedHint and Active properties handled in
    // sessionPropertiesChanged.
    m_system.connect(login1, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LogindSessionEvents::post(SessionEvent event) {
    // The callbacks are optional; with one unset, its event is dropped.
    if (onEvent)
        onEvent(event);
}

void LogindSessionEvents::lockChanged(bool locked) {
    if (onLockChange)
        onLockChange(locked);
}

void LogindSessionEvents::prepareForSleep(bool starting) {
    if (starting) {
        // The start of a sleep is a SessionEvent; waking goes to onResume instead.
        post(SessionEvent::willSleep);
        return;
    }
    if (onResume)
        onResume();
}

void LogindSessionEvents::sessionLocked() {
    // Lock posts an event and sets the lock state; Unlock only clears the lock state, with no
    // event.
    post(SessionEvent::screenLocked);
    lockChanged(true);
}

void LogindSessionEvents::sessionUnlocked() {
    lockChanged(false);
}

void LogindSessionEvents::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                   const QStringList& invalidated) {
    // The same signal reports other interfaces on the session object; those are ignored.
    if (interface != sessionInterface)
        return;
    // The screen locker sets the hint when its lock screen is up and clears it after.
    if (const auto hint = changed.constFind(QStringLiteral("LockedHint")); hint != changed.constEnd())
        lockChanged(hint->toBool());
    // A sent Active value decides alone: false posts sessionInactive, true posts nothing, and the
    // invalidated list is then not looked at.
    if (const auto active = changed.constFind(QStringLiteral("Active")); active != changed.constEnd()) {
        if (!active->toBool())
            post(SessionEvent::sessionInactive);
        return;
    }
    // When Active is only named as invalidated, its value is fetched with Properties.Get.
    if (!invalidated.contains(QStringLiteral("Active")))
        return;
    // Only told that it changed: ask.
    QDBusMessage get =
        QDBusMessage::createMethodCall(login1, m_sessionPath, propertiesInterface, QStringLiteral("Get"));
    // Properties.Get takes the interface and the property name and answers with the value wrapped
    // in a variant.
    get << sessionInterface << QStringLiteral("Active");
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        // A failed call, or a session still active, posts nothing.
        if (reply.isValid() && !reply.value().variant().toBool())
            post(SessionEvent::sessionInactive);
    });
}

void LogindSessionEvents::screenSaverActiveChanged(bool active) {
    if (active)
        post(SessionEvent::displaySlept);
    // Desktops lock the session together with their screen saver.
    lockChanged(active);
}
