// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& identifier) : m_identifier(identifier) {}

SingleInstance::~SingleInstance() = default;

// Tries the session-bus name first and falls back to a lock file only when the bus is unusable or
// the registration reply is invalid. A name already owned by another process means alreadyRunning.
SingleInstance::Outcome SingleInstance::claim() {
    // A bundle without an identifier never stops a launch.
    if (m_identifier.isEmpty())
        return Outcome::first;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        const auto reply =
            bus.interface()->registerService(m_identifier, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid())
            return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Outcome::first
                                                                                : Outcome::alreadyRunning;
    }

    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // m_lock holds the lock for the object's lifetime, so the claim lasts until this
    // SingleInstance is destroyed.
    m_lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + m_identifier + QStringLiteral(".lock"));
    // A stale time of 0 turns off age-based staleness, and tryLock(0) tries once without waiting.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0) ? Outcome::first : Outcome::alreadyRunning;
}
