// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the update feed parser: any bytes give a feed or nothing, and a feed
// always carries what the updater relies on.
#include "core/update/Feed.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<Feed> feed = Feed::parse(json);
    if (feed) {
        UpdateRules::allowedAddress(QUrl(feed->url));
        UpdateRules::decodeSignature(feed->signature.toLatin1());
    }
    UpdateRules::decimalBuild(QString::fromUtf8(json));
    UpdateRules::decodePublicKey(json);
    return 0;
}
