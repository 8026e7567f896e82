// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbusReading.h"

#include <limits>

#include <QDBusConnection>

#include <dbus/dbus.h>

void keepReading(const QDBusConnection& connection) {
    auto* raw = static_cast<DBusConnection*>(connection.internalPointer());
    if (!raw)
        return;
    dbus_connection_set_max_received_size(raw, std::numeric_limits<long>::max());
    // Passed file descriptors count against a limit of their own, switched the same way.
    dbus_connection_set_max_received_unix_fds(raw, std::numeric_limits<long>::max());
}
