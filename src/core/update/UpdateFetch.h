// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class HttpGetter;
class SignatureCheck;
class UpdateFiles;

// The outcome of one update check.
struct UpdateResult {
    enum class Kind { failed, ready, upToDate };
    Kind kind = Kind::failed;
    QString message;  // failed: the sentence to show
    QString app;      // ready: the staged candidate bundle
    QString version;  // ready: its version text
    qint64 build = 0; // ready: its build number

    static UpdateResult failed(const QString& message) { return {Kind::failed, message, {}, {}, 0}; }
    static UpdateResult ready(const QString& app, const QString& version, qint64 build) {
        return {Kind::ready, {}, app, version, build};
    }
    static UpdateResult upToDate() { return {Kind::upToDate, {}, {}, {}, 0}; }

    friend bool operator==(const UpdateResult&, const UpdateResult&) = default;
};

namespace UpdateTexts {
QString couldNotCheck();
QString couldNotReach();
QString didNotDownload();
QString badSignature();
QString couldNotSave();
QString couldNotUnpack();
QString failedChecks();
} // namespace UpdateTexts

// Everything one check needs to know, copied so the background task shares
// nothing with the model.
struct FetchRequest {
    QUrl feedUrl;
    QByteArray publicKey; // base64, as built in
    QString identifier;   // the running bundle's; empty when it has none
    QString versionText;  // the running version text, for the User-Agent
    qint64 currentBuild = 0;
    double feedTimeout = 20;
    double archiveTimeout = 60;
    qint64 maxFeedBytes = 1 << 20;
    qint64 maxArchiveBytes = qint64(256) << 20;
};

namespace UpdateFetch {

// Fetches the feed and, when it offers a newer build, downloads, verifies,
// stages and checks the archive. Blocks; runs in a background task.
UpdateResult run(const FetchRequest& request, HttpGetter& network, SignatureCheck& signatures,
                 UpdateFiles& files);

} // namespace UpdateFetch
