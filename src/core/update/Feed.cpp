// SPDX-License-Identifier: GPL-3.0-or-later
#include "Feed.h"

#include "platform/SignatureCheck.h"

#include <cmath>

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Any key that is absent or holds a non-string, null included, gives nothing. An empty string is
// still accepted.
std::optional<QString> requiredString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// JSON numbers are doubles; a build is only accepted when it is a whole number
// that a double still represents exactly.
std::optional<qint64> requiredInteger(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    // For example, 42.0 passes and becomes 42, while 42.5 fails the floor test and NaN or infinity
    // fail isfinite. Anything beyond 2^53 in size fails the limit. Negative whole numbers inside
    // the limit pass here.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > exactLimit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// An empty text is refused before decoding. Otherwise the input must decode without error to
// exactly `size` bytes, where `size` is the key or signature length SignatureCheck expects.
std::optional<QByteArray> decodeExactly(const QByteArray& base64, qsizetype size) {
    if (base64.isEmpty())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    // Padding and alphabet are checked by the decoder; a text that does not
    // round-trip carries extra bits and is not the canonical encoding.
    if (decoded.decoded.toBase64() != base64)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

// Every required key is read before any is tested. A parse error, a non-object document, or any
// required key that is missing or of the wrong type gives nothing at all.
std::optional<Feed> Feed::parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const auto version = requiredString(object, QStringLiteral("version"));
    const auto build = requiredInteger(object, QStringLiteral("build"));
    const auto url = requiredString(object, QStringLiteral("url"));
    const auto signature = requiredString(object, QStringLiteral("signature"));
    if (!version || !build || !url || !signature)
        return std::nullopt;

    // The fields follow Feed's declaration order, and notes start empty.
    Feed feed{*version, *build, *url, *signature, {}};
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    // Notes are optional. If absent or null they stay empty, and a string fills them. Any other
    // type, such as a number or an array, rejects the whole feed.
    if (notes.isString())
        feed.notes = notes.toString();
    else if (!notes.isUndefined() && !notes.isNull())
        return std::nullopt;
    return feed;
}

namespace UpdateRules {

// One leading sign is allowed, followed by ASCII digits only. So "", "+", " 12" and "12a" give
// nothing, while "-3" gives -3. A digit-only text too large for qint64, such as
// "99999999999999999999", passes the loop but fails toLongLong's ok flag.
std::optional<qint64> decimalBuild(const QString& text) {
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

bool allowedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // Only a literal loopback address: a name like "localhost" is whatever
    // the resolver makes of it.
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

std::optional<QByteArray> decodePublicKey(const QByteArray& base64) {
    return decodeExactly(base64, SignatureCheck::publicKeySize);
}

std::optional<QByteArray> decodeSignature(const QByteArray& base64) {
    return decodeExactly(base64, SignatureCheck::signatureSize);
}

} // namespace UpdateRules
