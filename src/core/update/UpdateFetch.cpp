// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFetch.h"

#include "core/update/Feed.h"
#include "platform/HttpGetter.h"
#include "platform/SignatureCheck.h"
#include "platform/UpdateFiles.h"

namespace UpdateTexts {
// Each text is the message of a failed UpdateResult. Results compare by value, so these exact
// sentences are what equality on a result sees.
QString couldNotCheck() {
    return QStringLiteral("Couldn't check for updates.");
}
QString couldNotReach() {
    return QStringLiteral("Couldn't reach the update page. Tobrin will try again later.");
}
QString didNotDownload() {
    return QStringLiteral("The update didn't download. Tobrin will try again later.");
}
QString badSignature() {
    return QStringLiteral("An update was found but its signature didn't match, so it wasn't installed.");
}
QString couldNotSave() {
    return QStringLiteral("The update couldn't be saved.");
}
QString couldNotUnpack() {
    return QStringLiteral("The update couldn't be unpacked.");
}
QString failedChecks() {
    return QStringLiteral("The update didn't pass its checks, so it wasn't installed.");
}
} // namespace UpdateTexts

namespace {

// Only a reply that reached an answer with status 200 counts. Any other status, including other
// 2xx codes, or a reply with no answer is treated as failure.
bool answeredOk(const HttpGetter::Reply& reply) {
    return reply.outcome == HttpGetter::Reply::Outcome::answered && reply.status == 200;
}

// The steps run in a fixed order: address, download, signature, staging, unpacking, manifest,
// build number. The first failure returns its own message, and no later step runs.
UpdateResult fetchArchive(const FetchRequest& request, const Feed& feed, HttpGetter& network,
                          SignatureCheck& signatures, UpdateFiles& files) {
    // A text that does not parse strictly makes an invalid QUrl, which allowedAddress rejects.
    const QUrl archiveUrl(feed.url, QUrl::StrictMode);
    if (!UpdateRules::allowedAddress(archiveUrl))
        return UpdateResult::failed(UpdateTexts::didNotDownload());

    // The total time limit is thirty times the idle limit, so the default 60 s gives 1800 s. The
    // same address rule is passed on for redirects.
    const HttpGetter::Reply archive = network.get({.url = archiveUrl,
                                                   .userAgent = {},
                                                   .idleTimeout = request.archiveTimeout,
                                                   .totalTimeout = request.archiveTimeout * 30,
                                                   .maxBytes = request.maxArchiveBytes,
                                                   .allowed = UpdateRules::allowedAddress});
    if (!answeredOk(archive))
        return UpdateResult::failed(UpdateTexts::didNotDownload());

    // The signature is the only thing that makes these bytes trustworthy, so
    // nothing of them touches the disk before it has been checked.
    const auto key = UpdateRules::decodePublicKey(request.publicKey);
    // The decoder requires canonical base64 of exactly the signature size. A malformed built-in
    // key or feed signature is reported the same way as a signature that does not verify.
    const auto signature = UpdateRules::decodeSignature(feed.signature.toLatin1());
    if (!key || !signature || !signatures.verify(*key, *signature, archive.body))
        return UpdateResult::failed(UpdateTexts::badSignature());

    // Short-circuiting means nothing is saved when staging could not be prepared.
    if (!files.prepareStaging() || !files.saveArchive(archive.body))
        return UpdateResult::failed(UpdateTexts::couldNotSave());
    if (!files.unpackArchive(archive.body))
        return UpdateResult::failed(UpdateTexts::couldNotUnpack());

    const auto manifest = files.inspectCandidate();
    if (!manifest)
        return UpdateResult::failed(UpdateTexts::failedChecks());
    // An empty identifier becomes nothing, so it matches only a manifest that names none. A
    // manifest naming an identifier that differs from the running one fails, and so does a
    // mismatch in either direction between having one and not.
    const std::optional<QString> running =
        request.identifier.isEmpty() ? std::nullopt : std::optional<QString>(request.identifier);
    if (manifest->identifier != running)
        return UpdateResult::failed(UpdateTexts::failedChecks());
    // The archive's own build number decides, whatever the feed claimed, so a
    // replayed old archive can never install an older or equal build.
    const auto build = manifest->version ? UpdateRules::decimalBuild(*manifest->version) : std::nullopt;
    if (!build || *build <= request.currentBuild)
        return UpdateResult::failed(UpdateTexts::failedChecks());

    // The manifest's own short version is preferred for display, and the feed's version text is
    // the fallback.
    const QString version = manifest->shortVersion.isEmpty() ? feed.version : manifest->shortVersion;
    return UpdateResult::ready(files.candidatePath(), version, *build);
}

} // namespace

namespace UpdateFetch {

UpdateResult run(const FetchRequest& request, HttpGetter& network, SignatureCheck& signatures,
                 UpdateFiles& files) {
    // Without a staging folder the check stops before any network traffic.
    if (files.stagingDir().isEmpty())
        return UpdateResult::failed(UpdateTexts::couldNotCheck());
    if (!UpdateRules::allowedAddress(request.feedUrl))
        return UpdateResult::failed(UpdateTexts::couldNotReach());

    // The feed gets three times its idle limit in total, so the default 20 s gives 60 s. Its
    // User-Agent carries the running version text.
    const HttpGetter::Reply reply =
        network.get({.url = request.feedUrl,
                     .userAgent = QStringLiteral("Tobrin %1").arg(request.versionText).toUtf8(),
                     .idleTimeout = request.feedTimeout,
                     .totalTimeout = request.feedTimeout * 3,
                     .maxBytes = request.maxFeedBytes,
                     .allowed = UpdateRules::allowedAddress});
    if (!answeredOk(reply))
        return UpdateResult::failed(UpdateTexts::couldNotReach());
    // A feed that does not parse is reported like one that could not be reached.
    const auto feed = Feed::parse(reply.body);
    if (!feed)
        return UpdateResult::failed(UpdateTexts::couldNotReach());
    // The feed's number only decides whether to download. For example, current 42 with feed 42
    // gives upToDate, while feed 43 goes on to the archive, whose own build number is checked
    // again.
    if (request.currentBuild >= feed->build)
        return UpdateResult::upToDate();
    return fetchArchive(request, *feed, network, signatures, files);
}

} // namespace UpdateFetch
