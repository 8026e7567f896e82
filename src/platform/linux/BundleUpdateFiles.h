// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/UpdateFiles.h"
#include "platform/linux/SafeUnpacker.h"

// The update files of a relocatable bundle. The staging folder holds
// "Tobrin.archive" (the verified download), "new/Tobrin" (the unpacked
// candidate), "old" (the copy a swap parks) and "installing" (the build a
// swap was started for).
class BundleUpdateFiles final : public UpdateFiles {
public:
    BundleUpdateFiles(QString stagingDir, QString bundleDir, SafeUnpacker::Limits limits = {});

    // A hidden folder beside the bundle (".Tobrin.update" for a bundle folder
    // "Tobrin"), so the swap only renames within one file system; empty when
    // there is no bundle folder.
    static QString standardStagingDir(const QString& bundleDir);
    // The script that swaps the bundles once the program has quit, handed to
    // the shell as its command text so no file of it can be written wrong. Its
    // arguments: the process to wait for, the running bundle, the candidate,
    // where to park the old copy, and the main executables (relative to their
    // bundles) of the new and the old copy.
    static QString swapScript();

    QString stagingDir() const override { return m_staging; }
    bool prepareStaging() override;
    bool saveArchive(const QByteArray& bytes) override;
    bool unpackArchive(const QByteArray& verified) override;
    std::optional<BundleManifest> inspectCandidate() override;
    QString candidatePath() const override;

    bool canReplaceBundle() const override;
    bool startSwap(qint64 processId) override;
    std::optional<InstallAttempt> takeInstallAttempt() override;
    bool hasParkedCopy() const override;
    void removeParkedCopy() override;

private:
    QString path(const QString& name) const;
    // The staging folder, the candidate and the bundle's own folder sit on one
    // file system.
    bool isOneFileSystem() const;

    QString m_staging;
    QString m_bundle;
    SafeUnpacker::Limits m_limits;
};
