// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniSettingsStore.h"

#include "platform/Log.h"
#include "platform/linux/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A file with lines that cannot be parsed still yields the settings that can;
// the next write rewrites it without the bad lines, so the original is kept
// beside it first.
QString keepCopyIfDamaged(const QString& path) {
    QSettings probe(path, QSettings::IniFormat);
    // The file is parsed lazily; reading the keys makes the status meaningful.
    probe.allKeys();
    if (probe.status() != QSettings::FormatError)
        return path;
    const QString copy = path + QStringLiteral(".corrupt");
    QFile::remove(copy);
    if (QFile::copy(path, copy))
        systemLog(QStringLiteral("settings file has unreadable lines, a copy is kept as %1").arg(copy));
    else
        systemLog(QStringLiteral("settings file has unreadable lines: %1").arg(path));
    return path;
}

} // namespace

IniSettingsStore::IniSettingsStore(const QString& path)
    : m_settings(keepCopyIfDamaged(path), QSettings::IniFormat) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSettings then writes a whole new file beside the old one and renames it into place
    // (never in place, even where the folder refuses the new file), so a crash mid-write
    // leaves the old settings and notes whole.
    m_settings.setAtomicSyncRequired(true);
}

QString IniSettingsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tobrin/tobrin.conf");
}

std::optional<QVariant> IniSettingsStore::value(const QString& key) const {
    if (!m_settings.contains(key))
        return std::nullopt;
    return m_settings.value(key);
}

void IniSettingsStore::setValue(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
    // Settings change rarely; writing at once means a crash loses nothing.
    m_settings.sync();
    // A folder that became read-only, or a directory where the file was, would otherwise lose
    // every change in silence. One line per stretch of failures, not one per change.
    const bool failed = m_settings.status() == QSettings::AccessError;
    if (!failed)
        AtomicFile::syncFolderOf(m_settings.fileName());
    if (failed && !m_writeFailing)
        systemLog(QStringLiteral("settings write failed: %1").arg(m_settings.fileName()));
    m_writeFailing = failed;
}
