// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// The build system passes the real address; this default keeps a bare compile working.
#ifndef TOBRIN_MAKER_SITE
#define TOBRIN_MAKER_SITE "https://tobrin.app"
#endif

// The maker's web site. It serves the update feed and the help pages, and its
// bare address names the program to the lyrics service. Nothing but the feed
// is ever fetched from it.
namespace MakerSite {

// An "https" address without a trailing path.
inline QString baseAddress() {
    return QStringLiteral(TOBRIN_MAKER_SITE);
}

// A path on the site at `base`; an empty address when the two do not form a
// valid "https" one.
inline QUrl addressOn(const QString& base, const QString& path) {
    const QUrl url(base + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

// A page or file on the site, for example "/privacy" or "/update.json"; an
// empty address when the two do not form a valid one.
inline QUrl address(const QString& path) {
    return addressOn(baseAddress(), path);
}

} // namespace MakerSite
