// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Bundle.h"

#include <optional>

#include <QByteArray>
#include <QString>

// The files of one update: a staging folder on the running bundle's own file
// system that holds the verified archive and the unpacked candidate bundle,
// and the running bundle that the swap replaces. Everything before the swap
// stays inside the staging folder.
class UpdateFiles {
public:
    // The install a swap was started for.
    struct InstallAttempt {
        qint64 build = 0;
        QString version;
    };

    virtual ~UpdateFiles() = default;

    // Empty when there is nowhere to stage an update.
    virtual QString stagingDir() const = 0;
    // Removes the staging folder with everything in it and creates it again.
    virtual bool prepareStaging() = 0;
    virtual bool saveArchive(const QByteArray& bytes) = 0;
    // Unpacks these archive bytes (the ones whose signature was checked, never
    // a copy read back from disk, which another program could have changed)
    // into the staging folder's "new" folder, refusing anything that would
    // land outside it.
    virtual bool unpackArchive(const QByteArray& verified) = 0;
    // The candidate's manifest when it can be read and names a main
    // executable that is present and executable inside the candidate.
    virtual std::optional<BundleManifest> inspectCandidate() = 0;
    virtual QString candidatePath() const = 0;

    // The running bundle's folder can be moved aside and replaced.
    virtual bool canReplaceBundle() const = 0;
    // Notes the attempt and starts the swap script detached; it waits for the
    // process to end, puts the candidate in the running bundle's place
    // (parking the old copy in the staging folder) and starts the bundle's
    // executable, the old copy's again when the swap cannot be done whole.
    virtual bool startSwap(qint64 processId) = 0;
    // The attempt noted by the last swap, once: it is forgotten as it is read.
    virtual std::optional<InstallAttempt> takeInstallAttempt() = 0;
    // The copy parked by the last swap, kept until the new copy has started.
    virtual bool hasParkedCopy() const = 0;
    virtual void removeParkedCopy() = 0;
};
