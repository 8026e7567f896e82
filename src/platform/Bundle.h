// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>

// What the program knows about its own installation.
struct BundleInfo {
    QString identifier;
    QString shortVersion; // empty when the bundle does not name one
    QString version;
    QString resourcesDir; // where nowplaying.pl, libtobrinnp.so and the modules live
    QString bundleDir;    // the relocatable bundle folder; empty for other installs
};

// What a relocatable bundle says about itself in the manifest.json at its root.
struct BundleManifest {
    std::optional<QString> identifier; // absent when the manifest names none
    QString shortVersion;              // empty when absent
    std::optional<QString> version;    // the build number as text; absent when missing
    QString executable;                // the main program, relative to the bundle folder
};
