// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the settings file reader: any bytes on disk must open, read key by
// key and take a write without a crash, and the write must leave a file that reads back.
#include "platform/linux/IniSettingsStore.h"

#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString folder = [] {
        const QString made = QDir::tempPath() + QStringLiteral("/tobrin-settings-fuzz-") +
                             QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(made);
        return made;
    }();
    const QString path = folder + QStringLiteral("/tobrin.conf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    QStringList keys;
    {
        QSettings probe(path, QSettings::IniFormat);
        keys = probe.allKeys();
    }
    IniSettingsStore store(path);
    for (const QString& key : keys)
        store.value(key);
    store.setValue(QStringLiteral("notes"), QStringLiteral("written"));
    QSettings reread(path, QSettings::IniFormat);
    if (reread.value(QStringLiteral("notes")).toString() != QStringLiteral("written"))
        std::abort();
    return 0;
}
