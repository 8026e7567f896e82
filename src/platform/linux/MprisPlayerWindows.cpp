// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisPlayerWindows.h"

#include <QDBusConnection>
#include <QDBusMessage>

void MprisPlayerWindows::raise(const QString& busName) {
    // Only busName varies; the object path and interface are the fixed ones that MPRIS defines for
    // every player.
    QDBusMessage raise =
        QDBusMessage::createMethodCall(busName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                       QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
    raise.setAutoStartService(false);
    QDBusConnection::sessionBus().send(raise);
}
