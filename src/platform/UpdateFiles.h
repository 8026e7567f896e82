#pragma once

#include "platform/Bundle.h"

#include <optional>

#include <QByteArray>
#include <QString>

// The files of one update: a staging folder that holds the verified archive,
// the unpacked candidate bundle and the swap script, and the running bundle
// that the swap replaces. Everything before the swap stays inside the staging
// folder.
class UpdateFiles {
public:
    virtual ~UpdateFiles() = default;

    // Empty when there is nowhere to stage an update.
    virtual QString stagingDir() const = 0;
    // Removes the staging folder with everything in it and creates it again.
    virtual bool prepareStaging() = 0;
    virtual bool saveArchive(const QByteArray& bytes) = 0;
    // Unpacks the saved archive into the staging folder's "new" folder,
    // refusing anything that would land outside it.
    virtual bool unpackArchive() = 0;
    // The candidate's manifest when it can be read and names a main
    // executable that is present and executable inside the candidate.
    virtual std::optional<BundleManifest> inspectCandidate() = 0;
    virtual QString candidatePath() const = 0;

    // The running bundle's folder can be moved aside and replaced.
    virtual bool canReplaceBundle() const = 0;
    // Writes the swap script and starts it detached; it waits for the process
    // to end, puts the candidate in the running bundle's place (parking the
    // old copy in the staging folder) and starts the bundle's executable.
    virtual bool startSwap(qint64 processId) = 0;
    // The copy parked by the last swap, kept until the new copy has started.
    virtual bool hasParkedCopy() const = 0;
    virtual void removeParkedCopy() = 0;
};
