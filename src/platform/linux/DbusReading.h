// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDBusConnection;

// libdbus stops reading a connection while the messages it has read and not yet freed add up to
// more than 63 MB, and reads on once enough of them are freed. Qt frees a call's message on the
// thread that handled it, while the socket notifier that must be switched back on belongs to Qt's
// D-Bus thread; Qt 6.4 refuses ("Socket notifiers cannot be enabled or disabled from another
// thread") and the connection never reads again. One call of 64 MB or more from any program on
// the session bus left Tobrin deaf on it. Lifting the limit keeps the connection reading: each
// message is still bounded by the bus (128 MB at most), and each is freed once handled.
void keepReading(const QDBusConnection& connection);
