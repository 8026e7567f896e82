#include "AutostartEntry.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

AutostartEntry::AutostartEntry(QString identifier, QString executable)
    : m_identifier(std::move(identifier)), m_executable(std::move(executable)) {}

QString AutostartEntry::entryPath() const {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/autostart/") + m_identifier + QStringLiteral(".desktop");
}

bool AutostartEntry::isHidden(const QByteArray& desktopEntry) {
    bool inMainGroup = false;
    for (const QByteArray& raw : desktopEntry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const int equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == "Hidden")
            return line.mid(equals + 1).trimmed() == "true";
    }
    return false;
}

bool AutostartEntry::isEnabled() const {
    QFile file(entryPath());
    if (!file.exists())
        return false;
    // A file we cannot read still starts the program as far as we can tell.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return !isHidden(file.readAll());
}

std::optional<QString> AutostartEntry::execValue(const QString& executable) {
    // Quote the whole path (the Exec quoting rules), then escape the result
    // as a desktop-entry string, which doubles every backslash again.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executable) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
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
        else if (c == u'%')
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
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

    const std::optional<QString> exec = execValue(m_executable);
    if (!exec)
        return QStringLiteral("the program's path cannot be written in an autostart entry");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tobrin\n"
                                         "Comment=Live activities around the top of the screen\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(*exec);
    file.write(entry.toUtf8());
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

void AutostartEntry::set(bool on) {
    if (const std::optional<QString> why = failure(on))
        systemLog(QStringLiteral("start-at-login change failed: ") + *why);
}
