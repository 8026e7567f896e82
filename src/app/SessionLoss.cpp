// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionLoss.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt's X11 plugin says this just before it calls exit(): the connection to the
// display is gone for good.
bool isDisplayLoss(QtMsgType type, const QString& message) {
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isDisplayLoss(type, message)) {
        systemLog(QStringLiteral("the X server went away; quitting."));
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

SessionLoss::SessionLoss(QObject* parent) : QObject(parent) {
    // libdbus hands every connection this signal of its own when the bus closes it;
    // a connection that never came up never sees it, so a session without a bus is
    // left alone.
    QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                                          QStringLiteral("org.freedesktop.DBus.Local"),
                                          QStringLiteral("Disconnected"), this, SLOT(onBusDisconnected()));
}

void SessionLoss::logDisplayLoss() {
    previousHandler = qInstallMessageHandler(onMessage);
}

void SessionLoss::onBusDisconnected() {
    systemLog(QStringLiteral("the session bus went away; quitting."));
    QCoreApplication::quit();
}
