// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QByteArray>

// The contents the crash-writer program writes as version `version`: long enough that a kill
// often lands inside a write, a different length each time so a cut shows, and closed by a
// marker, so a file holding anything but one whole version is told apart.
inline QByteArray writerPayload(long long version) {
    const int fill = 40000 + static_cast<int>((version * 7919) % 160000);
    return QByteArray("version=") + QByteArray::number(version) + ';' +
           QByteArray(fill, static_cast<char>('a' + version % 26)) + QByteArray(";end");
}

// The version whose whole payload `contents` is, if it is one.
inline std::optional<long long> writerVersionOf(const QByteArray& contents) {
    if (!contents.startsWith("version="))
        return std::nullopt;
    const qsizetype semicolon = contents.indexOf(';');
    bool ok = false;
    const long long version = contents.mid(8, semicolon - 8).toLongLong(&ok);
    if (!ok || version < 0 || contents != writerPayload(version))
        return std::nullopt;
    return version;
}
