#include "BundleUpdateFiles.h"

#include "platform/Log.h"
#include "platform/linux/LinuxBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString archiveName = QStringLiteral("Tobrin.archive");
const QString unpackedName = QStringLiteral("new");
const QString candidateName = QStringLiteral("new/Tobrin");
const QString parkedName = QStringLiteral("old");
const QString scriptName = QStringLiteral("swap.sh");

// Removes a folder with everything in it, without following links: a link in
// its place is removed as a link.
void removeTree(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile()) {
        QFile::remove(path);
        return;
    }
    if (info.isDir())
        QDir(path).removeRecursively();
}

} // namespace

BundleUpdateFiles::BundleUpdateFiles(QString stagingDir, QString bundleDir, SafeUnpacker::Limits limits)
    : m_staging(std::move(stagingDir)), m_bundle(std::move(bundleDir)), m_limits(limits) {}

QString BundleUpdateFiles::standardStagingDir(const QString& identifier) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    const QString name = identifier.isEmpty() ? QStringLiteral("com.tobrin.notch") : identifier;
    return QDir(cache).filePath(name + QStringLiteral("/update"));
}

QString BundleUpdateFiles::swapScript() {
    // Waits for the program to end, parks the running copy, moves the new one
    // into its place and starts it; the new copy removes the parked one once
    // it runs. When the new copy cannot be moved in, the old one goes back and
    // starts again.
    return QStringLiteral("#!/bin/sh\n"
                          "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done\n"
                          "rm -rf \"$4\"\n"
                          "if mv \"$2\" \"$4\"; then\n"
                          "  if mv \"$3\" \"$2\"; then exec \"$2/$5\"; fi\n"
                          "  mv \"$4\" \"$2\"\n"
                          "fi\n"
                          "exec \"$2/$6\"");
}

QString BundleUpdateFiles::path(const QString& name) const {
    return QDir(m_staging).filePath(name);
}

bool BundleUpdateFiles::prepareStaging() {
    if (m_staging.isEmpty())
        return false;
    removeTree(m_staging);
    return QDir().mkpath(m_staging);
}

bool BundleUpdateFiles::saveArchive(const QByteArray& bytes) {
    QSaveFile file(path(archiveName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

bool BundleUpdateFiles::unpackArchive() {
    const SafeUnpacker::Outcome outcome =
        SafeUnpacker::unpack(path(archiveName), path(unpackedName), m_limits);
    if (outcome != SafeUnpacker::Outcome::unpacked)
        systemLog(QStringLiteral("update archive refused while unpacking: %1")
                      .arg(QLatin1String(SafeUnpacker::describe(outcome))));
    return outcome == SafeUnpacker::Outcome::unpacked;
}

QString BundleUpdateFiles::candidatePath() const {
    return path(candidateName);
}

std::optional<BundleManifest> BundleUpdateFiles::inspectCandidate() {
    const QString candidate = candidatePath();
    const QFileInfo folder(candidate);
    if (folder.isSymLink() || !folder.isDir())
        return std::nullopt;
    const auto manifest = LinuxBundle::readManifest(candidate);
    if (!manifest)
        return std::nullopt;
    // The main executable must be a program inside the candidate, also when
    // reached through links.
    const QString root = folder.canonicalFilePath();
    const QFileInfo executable(QFileInfo(QDir(candidate).filePath(manifest->executable)).canonicalFilePath());
    if (root.isEmpty() || !executable.filePath().startsWith(root + QLatin1Char('/')) ||
        !executable.isFile() || !executable.isExecutable())
        return std::nullopt;
    return manifest;
}

bool BundleUpdateFiles::canReplaceBundle() const {
    return LinuxBundle::canReplaceItself(m_bundle);
}

bool BundleUpdateFiles::startSwap(qint64 processId) {
    const auto running = LinuxBundle::readManifest(m_bundle);
    const auto candidate = inspectCandidate();
    if (!running || !candidate)
        return false;

    QSaveFile script(path(scriptName));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write(swapScript().toUtf8());
    if (!script.commit())
        return false;

    const QStringList arguments{
        path(scriptName),   QString::number(processId), QFileInfo(m_bundle).absoluteFilePath(),
        candidatePath(),    path(parkedName),           candidate->executable,
        running->executable};
    return QProcess::startDetached(QStringLiteral("/bin/sh"), arguments, QStringLiteral("/"));
}

bool BundleUpdateFiles::hasParkedCopy() const {
    return QFileInfo(path(parkedName)).exists() || QFileInfo(path(parkedName)).isSymLink();
}

void BundleUpdateFiles::removeParkedCopy() {
    removeTree(path(parkedName));
}
