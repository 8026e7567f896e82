#pragma once

#include <QString>

// What the program knows about its own installation.
struct BundleInfo {
    QString identifier;
    QString shortVersion; // empty when the bundle does not name one
    QString version;
    QString resourcesDir; // where nowplaying.pl and libtobrinnp.so live
};
