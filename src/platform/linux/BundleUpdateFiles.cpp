// SPDX-License-Identifier: GPL-3.0-or-later
#include "BundleUpdateFiles.h"

#include "platform/Log.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/LinuxBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace {

const QString archiveName = QStringLiteral("Tobrin.archive");
const QString unpackedName = QStringLiteral("new");
const QString candidateName = QStringLiteral("new/Tobrin");
const QString parkedName = QStringLiteral("old");
const QString attemptName = QStringLiteral("installing");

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

std::optional<dev_t> deviceOf(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info.st_dev;
}

} // namespace

BundleUpdateFiles::BundleUpdateFiles(QString stagingDir, QString bundleDir, SafeUnpacker::Limits limits)
    : m_staging(std::move(stagingDir)), m_bundle(std::move(bundleDir)), m_limits(limits) {}

QString BundleUpdateFiles::standardStagingDir(const QString& bundleDir) {
    if (bundleDir.isEmpty())
        return {};
    const QFileInfo bundle(QDir::cleanPath(QFileInfo(bundleDir).absoluteFilePath()));
    return bundle.dir().filePath(QStringLiteral(".%1.update").arg(bundle.fileName()));
}

QString BundleUpdateFiles::swapScript() {
    // Waits for the program to end, parks the running copy, moves the new one
    // into its place and starts it; the new copy removes the parked one once
    // it runs. Between folders of one file system mv is a single rename(2),
    // done whole or not at all; across file systems it would copy and could
    // stop half way, so the device numbers are compared first. -T keeps a
    // copy from landing inside a folder left in its place. Whenever the new
    // copy is not complete or cannot be moved in, the old one stays or goes
    // back, and starts again.
    return QStringLiteral(
        "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done\n"
        "rm -rf \"$4\"\n"
        "device() { stat -c %d \"$1\" 2>/dev/null; }\n"
        "here=$(device \"$2\")\n"
        "if [ -n \"$here\" ] && [ -f \"$3/$5\" ] && [ -x \"$3/$5\" ] &&\n"
        "   [ \"$(device \"$3\")\" = \"$here\" ] && [ \"$(device \"${4%/*}\")\" = \"$here\" ] &&\n"
        "   mv -T \"$2\" \"$4\"; then\n"
        "  if mv -T \"$3\" \"$2\"; then exec \"$2/$5\"; fi\n"
        "  mv -T \"$4\" \"$2\"\n"
        "fi\n"
        "exec \"$2/$6\"");
}

bool BundleUpdateFiles::isOneFileSystem() const {
    const auto bundle = deviceOf(m_bundle);
    return bundle && deviceOf(QFileInfo(m_bundle).absolutePath()) == bundle &&
           deviceOf(m_staging) == bundle && deviceOf(candidatePath()) == bundle;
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
    return AtomicFile::write(path(archiveName), bytes);
}

bool BundleUpdateFiles::unpackArchive(const QByteArray& verified) {
    const SafeUnpacker::Outcome outcome = SafeUnpacker::unpackBytes(verified, path(unpackedName), m_limits);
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
    if (!running || !candidate || !isOneFileSystem())
        return false;

    // Best effort: without the note a failed swap is only tried again sooner.
    AtomicFile::write(path(attemptName),
                      QStringLiteral("%1\n%2\n")
                          .arg(candidate->version.value_or(QString()), candidate->shortVersion)
                          .toUtf8());

    const QStringList arguments{QStringLiteral("-c"),
                                swapScript(),
                                QStringLiteral("tobrin-swap"),
                                QString::number(processId),
                                QFileInfo(m_bundle).absoluteFilePath(),
                                candidatePath(),
                                path(parkedName),
                                candidate->executable,
                                running->executable};
    if (QProcess::startDetached(QStringLiteral("/bin/sh"), arguments, QStringLiteral("/")))
        return true;
    QFile::remove(path(attemptName));
    return false;
}

std::optional<UpdateFiles::InstallAttempt> BundleUpdateFiles::takeInstallAttempt() {
    QFile file(path(attemptName));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    file.remove();
    bool isNumber = false;
    const qint64 build = lines.value(0).toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return InstallAttempt{build, QString::fromUtf8(lines.value(1))};
}

bool BundleUpdateFiles::hasParkedCopy() const {
    return QFileInfo(path(parkedName)).exists() || QFileInfo(path(parkedName)).isSymLink();
}

void BundleUpdateFiles::removeParkedCopy() {
    // The staging folder sits beside the user's bundle, so once the new copy
    // runs none of it stays behind.
    removeTree(m_staging);
}
