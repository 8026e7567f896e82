// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>

// A video4linux node is what Qt's camera backend opens; without one there is no camera.
// A cheap look that opens nothing.
inline bool anyVideoDevice() {
    return !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty();
}
