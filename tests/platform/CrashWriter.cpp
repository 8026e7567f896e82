// SPDX-License-Identifier: GPL-3.0-or-later
// Rewrites one file through the program's own write path, one new version after another,
// until it is killed: the subject of the crash-safety test. It says "writing" once it is
// about to start, so the test's kills land in the writes and not in the program's start.
// Usage: crash-writer settings|file FOLDER FIRST-VERSION [once]
#include "WriterPayload.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/IniSettingsStore.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <QString>

int main(int argc, char* argv[]) {
    if (argc < 4)
        return 2;
    const bool settingsFile = std::strcmp(argv[1], "settings") == 0;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const bool once = argc > 4 && std::strcmp(argv[4], "once") == 0;
    IniSettingsStore settings(folder + QStringLiteral("/tobrin.conf"));
    std::puts("writing");
    std::fflush(stdout);
    for (long long version = std::stoll(argv[3]);; ++version) {
        const QByteArray payload = writerPayload(version);
        if (settingsFile)
            settings.setValue(QStringLiteral("notes"), QString::fromLatin1(payload));
        else if (!AtomicFile::write(folder + QStringLiteral("/file"), payload))
            return 1;
        if (once)
            return 0;
    }
}
