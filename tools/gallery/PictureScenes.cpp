// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureScenes.h"

#include <cstdio>

// An empty `wanted` list selects every scene; otherwise names must match exactly. The first failed
// save returns -1 at once, so files written before it stay on disk but go uncounted.
int writePictureScenes(const std::vector<PictureScene>& scenes, const QDir& out, const QStringList& wanted) {
    int written = 0;
    for (const PictureScene& scene : scenes) {
        const QString name = QString::fromLatin1(scene.name);
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!scene.render().save(path)) {
            std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(path));
            return -1;
        }
        ++written;
    }
    return written;
}
