// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <unistd.h>

#ifndef TOBRIN_BUNDLE_IDENTIFIER
// These defaults apply only when the build does not define the identifier, version or library
// folder itself.
#define TOBRIN_BUNDLE_IDENTIFIER "com.tobrin.notch"
#endif
#ifndef TOBRIN_VERSION
#define TOBRIN_VERSION "1"
#endif
#ifndef TOBRIN_INSTALL_LIBDIR
#define TOBRIN_INSTALL_LIBDIR "lib"
#endif

namespace LinuxBundle {

// The value of a key is the first start element after its <key> element; a value of another type,
// such as <integer>, gives an empty string. For <key>CFBundleVersion</key><string>42</string> and
// key CFBundleVersion the result is "42".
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
            // readElementText consumes through the closing </key>, so the next start element seen
            // is the key's value; a later non-matching key clears the match.
            keyMatched = xml.readElementText() == key;
            continue;
        }
        if (keyMatched)
            return xml.name() == QLatin1String("string") ? xml.readElementText() : QString();
    }
    return {};
}

namespace {

// A manifest is a few hundred bytes; anything much larger is not one.
constexpr qint64 maxManifestBytes = 64 * 1024;

// A value of the wrong type, such as a number, is treated the same as a missing one.
std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool isWritableFolder(const QString& path) {
    // A folder needs write and search permission for entries to be created or renamed in it.
    return access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

} // namespace

bool isPlainRelativePath(const QString& path) {
    // For example, "bin/tobrin" passes, while "/bin/tobrin", "../tobrin", "bin//tobrin" and "bin/"
    // (empty last part) do not.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".."))
            return false;
    }
    return true;
}

std::optional<BundleManifest> readManifest(const QString& bundleDir) {
    QFile file(QDir(bundleDir).filePath(QStringLiteral("manifest.json")));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading one byte past the limit tells a file of exactly 64 KiB apart from a larger one:
    // 65,537 bytes read means the file is rejected.
    const QByteArray bytes = file.read(maxManifestBytes + 1);
    if (bytes.size() > maxManifestBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    BundleManifest manifest;
    manifest.identifier = optionalString(object, QStringLiteral("identifier"));
    manifest.shortVersion = optionalString(object, QStringLiteral("shortVersion")).value_or(QString());
    manifest.version = optionalString(object, QStringLiteral("version"));
    // A missing executable becomes empty, which isPlainRelativePath rejects, so a manifest without
    // one gives nothing.
    manifest.executable = optionalString(object, QStringLiteral("executable")).value_or(QString());
    if (!isPlainRelativePath(manifest.executable))
        return std::nullopt;
    return manifest;
}

bool isSystemPath(const QString& canonicalPath) {
    return canonicalPath == QLatin1String("/") || canonicalPath == QLatin1String("/usr") ||
           canonicalPath.startsWith(QLatin1String("/usr/"));
}

bool canReplaceItself(const QString& bundleDir) {
    if (bundleDir.isEmpty())
        return false;
    // canonicalFilePath resolves links and is empty for a path that does not exist, so a link
    // pointing into /usr still counts as a system path.
    const QString canonical = QFileInfo(bundleDir).canonicalFilePath();
    if (canonical.isEmpty() || isSystemPath(canonical))
        return false;
    if (!readManifest(canonical))
        return false;
    // Both folders must be writable: the bundle's own and the one that holds it.
    return isWritableFolder(canonical) && isWritableFolder(QFileInfo(canonical).absolutePath());
}

BundleInfo forExecutable(const QString& executablePath) {
    // The three layouts are tried in order and the first that matches wins; the last one always
    // matches.
    const QDir exeDir = QFileInfo(executablePath).absoluteDir();

    // <bundle>/bin/tobrin beside <bundle>/manifest.json
    const QString bundleDir = QDir::cleanPath(exeDir.filePath(QStringLiteral("..")));
    if (const auto manifest = readManifest(bundleDir)) {
        BundleInfo info;
        info.identifier = manifest->identifier.value_or(QString());
        info.shortVersion = manifest->shortVersion;
        info.version = manifest->version.value_or(QString());
        info.resourcesDir = QDir(bundleDir).filePath(QStringLiteral("lib/tobrin"));
        // Only the relocatable bundle sets bundleDir; the other layouts leave it at its default.
        info.bundleDir = bundleDir;
        return info;
    }

    // Tobrin.app/Contents/MacOS/tobrin or Tobrin.app/Contents/bin/tobrin
    QDir contents = exeDir;
    // cdUp moves from MacOS or bin up to Contents, and the Info.plist must be there too.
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
