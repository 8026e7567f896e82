// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/BackgroundTasks.h"
#include "platform/HttpGetter.h"
#include "platform/SignatureCheck.h"
#include "platform/UpdateFiles.h"

#include <utility>

#include <QHash>
#include <QList>

// Background tasks that wait until the test runs them, work and main-thread
// step together.
class ManualBackgroundTasks final : public BackgroundTasks {
public:
    // Work is only queued here; neither it nor its main-thread step runs until runAll().
    void run(std::function<MainThreadStep()> work) override { m_pending.append(std::move(work)); }

    qsizetype pendingCount() const { return m_pending.size(); }
    // Items are taken from the front one at a time, so work queued by a running step is also done
    // in the same call, after what was already waiting.
    void runAll() {
        while (!m_pending.isEmpty()) {
            const MainThreadStep step = m_pending.takeFirst()();
            // An empty step means the work had nothing to hand back to the main thread.
            if (step)
                step();
        }
    }

private:
    QList<std::function<MainThreadStep()>> m_pending;
};

// Answers from a table of addresses; anything else is a transport error.
class TableHttpGetter final : public HttpGetter {
public:
    Reply get(const Request& request) override {
        requests.append(request);
        // The allowed check comes before the table, so a refused address fails even when the table
        // holds a reply for it; without a check every address is looked up.
        if (request.allowed && !request.allowed(request.url))
            return {Reply::Outcome::refusedAddress, 0, {}};
        // An address missing from the table gets a default-constructed Reply.
        return replies.value(request.url, Reply{});
    }

    // There is nothing to abort, since get() answers before it returns.
    void abortAll() override {}

    static Reply ok(const QByteArray& body) { return {Reply::Outcome::answered, 200, body}; }

    QHash<QUrl, Reply> replies;
    QList<Request> requests;
};

// Accepts exactly one signature for one key.
class FakeSignatureCheck final : public SignatureCheck {
public:
    // The signed content is ignored, so any message passes with the right key and signature.
    bool verify(const QByteArray& publicKey, const QByteArray& signature, const QByteArray&) override {
        ++verifications;
        return publicKey == goodKey && signature == goodSignature;
    }

    QByteArray goodKey = QByteArray(publicKeySize, 'k');
    QByteArray goodSignature = QByteArray(signatureSize, 's');
    int verifications = 0;
};

// Update files in memory: each step succeeds or fails as the test sets it.
class MemoryUpdateFiles final : public UpdateFiles {
public:
    QString stagingDir() const override { return staging; }
    bool prepareStaging() override {
        // Counted even when canPrepare is false, so failed attempts show up too.
        ++preparations;
        return canPrepare;
    }
    bool saveArchive(const QByteArray& bytes) override {
        // The bytes are kept even when canSave is false.
        savedArchive = bytes;
        return canSave;
    }
    bool unpackArchive(const QByteArray& verified) override {
        unpackedArchive = verified;
        return canUnpack;
    }
    std::optional<BundleManifest> inspectCandidate() override { return candidate; }
    // Built from staging, so changing staging moves the candidate too.
    QString candidatePath() const override { return staging + QStringLiteral("/new/Tobrin"); }
    bool canReplaceBundle() const override { return canReplace; }
    bool startSwap(qint64 processId) override {
        swapProcessIds.append(processId);
        return swapStarts;
    }
    std::optional<InstallAttempt> takeInstallAttempt() override {
        // The attempt is handed out once and cleared, so a second call returns nullopt.
        return std::exchange(attempt, std::nullopt);
    }
    bool hasParkedCopy() const override { return parked; }
    void removeParkedCopy() override { parked = false; }

    QString staging = QStringLiteral("/staging");
    bool canPrepare = true;
    bool canSave = true;
    bool canUnpack = true;
    std::optional<BundleManifest> candidate;
    bool canReplace = true;
    bool swapStarts = true;
    bool parked = false;
    std::optional<InstallAttempt> attempt;

    int preparations = 0;
    QByteArray savedArchive;
    QByteArray unpackedArchive;
    QList<qint64> swapProcessIds;
};
