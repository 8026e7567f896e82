// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/update/Feed.h"
#include "core/update/MakerSite.h"
#include "core/update/Updater.h"

#include <QCoreApplication>

// The build passes the signing key; without one, updates are off.
#ifndef TOBRIN_UPDATE_PUBLIC_KEY
#define TOBRIN_UPDATE_PUBLIC_KEY ""
#endif

Updater::Config Updater::Config::standard(const BundleInfo& bundle, Installation installation,
                                          const QUrl& feedOverride) {
    Config config;
    config.installation = installation;
    config.processId = QCoreApplication::applicationPid();

    FetchRequest& fetch = config.fetch;
    fetch.feedUrl = MakerSite::address(QStringLiteral("/update.json"));
    if (UpdateRules::allowedAddress(feedOverride))
        fetch.feedUrl = feedOverride;
    fetch.publicKey = QByteArrayLiteral(TOBRIN_UPDATE_PUBLIC_KEY).trimmed();
    fetch.identifier = bundle.identifier;
    fetch.versionText = bundle.shortVersion.isEmpty() ? QStringLiteral("1") : bundle.shortVersion;
    // A missing or unreadable build number counts as 0, so any real build is newer.
    fetch.currentBuild = UpdateRules::decimalBuild(bundle.version).value_or(0);
    return config;
}
