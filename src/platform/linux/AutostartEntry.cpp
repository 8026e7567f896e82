// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutostartEntry.h"

#include "AtomicFile.h"
#include "platform/Log.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

AutostartEntry::AutostartEntry(QString identifier, QString executable)
    : m_identifier(std::move(identifier)), m_executable(std::move(executable)) {}

QString AutostartEntry::entryPath() const {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + m_identifier + QStringLiteral(".desktop");
}

bool AutostartEntry::isSwitchedOff(const QByteArray& desktopEntry) {
    // Booleans as GLib reads them, since GNOME is the desktop that writes the second key.
    const auto isTrue = [](const QByteArray& value) { return value == "true" || value == "1"; };
    const auto isFalse = [](const QByteArray& value) { return value == "false" || value == "0"; };
    bool inMainGroup = false;
    bool hidden = false;
    bool gnomeOff = false;
    for (const QByteArray& raw : desktopEntry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const int equals = line.indexOf('=');
        if (!inMainGroup || equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden")
            hidden = isTrue(value);
        else if (key == "X-GNOME-Autostart-enabled")
            gnomeOff = isFalse(value);
    }
    return hidden || gnomeOff;
}

bool AutostartEntry::isEnabled() const {
    QFile file(entryPath());
    if (!file.exists())
        return false;
    // A file we cannot read still starts the program as far as we can tell.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return !isSwitchedOff(file.readAll());
}

std::optional<QString> AutostartEntry::execFor(const QString& executable) {
    const QFileInfo program(executable);
    const QString name = program.fileName();
    const bool plainName = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.';
    });
    if (plainName) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == program.canonicalFilePath())
            return name;
    }
    return execValue(executable);
}

std::optional<QString> AutostartEntry::execValue(const QString& executable) {
    // Quote the whole path (the Exec quoting rules), then escape the result
    // as a desktop-entry string, which doubles every backslash again.
    // A path with "%" would be written as "%%", which GLib's loader refuses as an unknown field
    // code: the desktop would skip an entry that the menu shows as on.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'%')
            return std::nullopt;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    QString value;
    for (const QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else
            value += c;
    }
    return value;
}

QString AutostartEntry::tryExecFor(const QString& executable, const QString& exec) {
    // The plain name is looked up in the search path the way Exec's is; a path is
    // written as a desktop-entry string, unquoted, since TryExec is no command line.
    if (!exec.startsWith(u'"'))
        return exec;
    QString value = executable;
    return value.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
}

std::optional<QString> AutostartEntry::failure(bool on) const {
    // The identifier names a file; it must not point anywhere else.
    if (m_identifier.isEmpty() || m_identifier.contains(u'/') || m_identifier.startsWith(u'.'))
        return QStringLiteral("the application identifier \"%1\" cannot name a file").arg(m_identifier);
    const QString path = entryPath();

    if (!on) {
        QFile file(path);
        if (!file.exists() || file.remove())
            return std::nullopt;
        return file.errorString();
    }

    const std::optional<QString> exec = execFor(m_executable);
    if (!exec)
        return QStringLiteral("the program's path cannot be written in an autostart entry");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tobrin\n"
                                         "Comment=Live activities around the top of the screen\n"
                                         "Exec=%1\n"
                                         "TryExec=%2\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(*exec, tryExecFor(m_executable, *exec));
    if (!AtomicFile::write(path, entry.toUtf8()))
        return QStringLiteral("cannot write %1").arg(path);
    return std::nullopt;
}

void AutostartEntry::set(bool on) {
    if (const std::optional<QString> why = failure(on))
        systemLog(QStringLiteral("start-at-login change failed: ") + *why);
}
