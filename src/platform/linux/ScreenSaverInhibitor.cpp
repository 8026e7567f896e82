// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection session, QObject* parent)
    : QObject(parent), m_session(std::move(session)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    release();
}

void ScreenSaverInhibitor::hold(const QString& reason) {
    // Recorded before anything else so that a release() arriving while the Inhibit answer is on
    // its way can be seen by the callback. A hold while one is already held or pending only
    // records the wish.
    m_wanted = true;
    // Without a bus connection nothing is asked and m_wanted stays true, so a later hold() is what
    // tries again.
    if (m_cookie || m_pending || !m_session.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
    call << QStringLiteral("Tobrin") << reason;
    // Set before the call so that a second hold() during the wait does not send a second Inhibit.
    m_pending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        m_pending = false;
        const QDBusPendingReply<quint32> reply = *done;
        // On an error or a missing screen saver no cookie is kept; m_pending is already cleared,
        // so the next hold() asks again.
        if (!reply.isValid())
            return;
        // Released while the answer was on its way: give the hold straight back.
        if (!m_wanted) {
            unInhibit(reply.value());
            return;
        }
        m_cookie = reply.value();
    });
}

void ScreenSaverInhibitor::release() {
    m_wanted = false;
    if (!m_cookie)
        return;
    unInhibit(*m_cookie);
    m_cookie.reset();
}

void ScreenSaverInhibitor::unInhibit(quint32 cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
    call << cookie;
    // NoBlock sends the call without waiting for its answer or error.
    m_session.call(call, QDBus::NoBlock);
}
