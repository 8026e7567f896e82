#pragma once

#include "platform/UpdateFiles.h"
#include "platform/linux/SafeUnpacker.h"

// The update files of a relocatable bundle. The staging folder holds
// "Tobrin.archive" (the verified download), "new/Tobrin" (the unpacked
// candidate), "old" (the copy a swap parks) and "swap.sh".
class BundleUpdateFiles final : public UpdateFiles {
public:
    BundleUpdateFiles(QString stagingDir, QString bundleDir, SafeUnpacker::Limits limits = {});

    // $XDG_CACHE_HOME/<identifier>/update; empty when there is no cache folder.
    static QString standardStagingDir(const QString& identifier);
    // The script that swaps the bundles once the program has quit. Its
    // arguments: the process to wait for, the running bundle, the candidate,
    // where to park the old copy, and the main executables (relative to their
    // bundles) of the new and the old copy.
    static QString swapScript();

    QString stagingDir() const override { return m_staging; }
    bool prepareStaging() override;
    bool saveArchive(const QByteArray& bytes) override;
    bool unpackArchive() override;
    std::optional<BundleManifest> inspectCandidate() override;
    QString candidatePath() const override;

    bool canReplaceBundle() const override;
    bool startSwap(qint64 processId) override;
    bool hasParkedCopy() const override;
    void removeParkedCopy() override;

private:
    QString path(const QString& name) const;

    QString m_staging;
    QString m_bundle;
    SafeUnpacker::Limits m_limits;
};
