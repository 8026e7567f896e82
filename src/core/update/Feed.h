// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

// The update feed the maker's site serves at /update.json.
struct Feed {
    QString version; // for display
    qint64 build = 0;
    QString url;
    QString signature; // base64 of the Ed25519 signature of the archive's bytes
    QString notes;

    // Nothing when the text is not a JSON object with every required key of
    // the right type; extra keys are ignored.
    static std::optional<Feed> parse(const QByteArray& json);
};

namespace UpdateRules {

// A build number written as a decimal integer; nothing for anything else.
std::optional<qint64> decimalBuild(const QString& text);

// Updates travel over https, or over plain http to this machine's own loopback
// address (a local test server). Redirects follow the same rule.
bool allowedAddress(const QUrl& url);

// Base64 texts of the signing key and a signature, decoded only when they are
// valid and of the right size.
std::optional<QByteArray> decodePublicKey(const QByteArray& base64);
std::optional<QByteArray> decodeSignature(const QByteArray& base64);

} // namespace UpdateRules
