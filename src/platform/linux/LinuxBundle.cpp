#include "LinuxBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#ifndef TOBRIN_BUNDLE_IDENTIFIER
#define TOBRIN_BUNDLE_IDENTIFIER "com.tobrin.notch"
#endif
#ifndef TOBRIN_VERSION
#define TOBRIN_VERSION "1"
#endif
#ifndef TOBRIN_INSTALL_LIBDIR
#define TOBRIN_INSTALL_LIBDIR "lib"
#endif

namespace LinuxBundle {

QString plistString(const QString& plistPath, const QString& key) {
    QFile file(plistPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    bool keyMatched = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("key")) {
            keyMatched = xml.readElementText() == key;
            continue;
        }
        if (keyMatched)
            return xml.name() == QLatin1String("string") ? xml.readElementText() : QString();
    }
    return {};
}

BundleInfo forExecutable(const QString& executablePath) {
    const QDir exeDir = QFileInfo(executablePath).absoluteDir();

    // Tobrin.app/Contents/MacOS/tobrin or Tobrin.app/Contents/bin/tobrin
    QDir contents = exeDir;
    if (contents.cdUp() && contents.dirName() == QLatin1String("Contents") &&
        QFileInfo::exists(contents.filePath(QStringLiteral("Info.plist")))) {
        const QString plist = contents.filePath(QStringLiteral("Info.plist"));
        BundleInfo info;
        info.identifier = plistString(plist, QStringLiteral("CFBundleIdentifier"));
        info.shortVersion = plistString(plist, QStringLiteral("CFBundleShortVersionString"));
        info.version = plistString(plist, QStringLiteral("CFBundleVersion"));
        info.resourcesDir = contents.filePath(QStringLiteral("Resources"));
        return info;
    }

    BundleInfo info;
    info.identifier = QStringLiteral(TOBRIN_BUNDLE_IDENTIFIER);
    info.shortVersion = QStringLiteral(TOBRIN_VERSION);
    info.version = QStringLiteral(TOBRIN_VERSION);
    const QString installed =
        QDir::cleanPath(exeDir.filePath(QStringLiteral("../" TOBRIN_INSTALL_LIBDIR "/tobrin")));
    info.resourcesDir =
        QFileInfo::exists(installed + QStringLiteral("/nowplaying.pl")) ? installed : exeDir.absolutePath();
    return info;
}

} // namespace LinuxBundle
