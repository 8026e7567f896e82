#include "IniSettingsStore.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString setAsideIfCorrupt(const QString& path) {
    QSettings probe(path, QSettings::IniFormat);
    if (probe.status() != QSettings::FormatError)
        return path;
    const QString aside = path + QStringLiteral(".corrupt");
    QFile::remove(aside);
    if (QFile::rename(path, aside))
        systemLog(QStringLiteral("settings file could not be read, kept as %1").arg(aside));
    else
        systemLog(QStringLiteral("settings file could not be read: %1").arg(path));
    return path;
}

} // namespace

IniSettingsStore::IniSettingsStore(const QString& path)
    : m_settings(setAsideIfCorrupt(path), QSettings::IniFormat) {
    QDir().mkpath(QFileInfo(path).absolutePath());
}

QString IniSettingsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tobrin/tobrin.conf");
}

std::optional<QVariant> IniSettingsStore::value(const QString& key) const {
    if (m_settings.status() != QSettings::NoError || !m_settings.contains(key))
        return std::nullopt;
    return m_settings.value(key);
}

void IniSettingsStore::setValue(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
    // Settings change rarely; writing at once means a crash loses nothing.
    m_settings.sync();
}
