// SPDX-License-Identifier: GPL-3.0-or-later
#include "Log.h"

#include <cstdio>

#include <QByteArray>
#include <QString>

#include <syslog.h>

void systemLog(const QString& what) {
    const QByteArray line = QByteArrayLiteral("Tobrin: ") + what.toUtf8();
    // The text goes in as an argument to "%s", not as the format, so a percent sign in it prints
    // as is.
    syslog(LOG_WARNING, "%s", line.constData());
    std::fprintf(stderr, "%s\n", line.constData());
}
