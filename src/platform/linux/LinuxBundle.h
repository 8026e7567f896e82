// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Bundle.h"

#include <optional>

// Works out where the program runs from: a relocatable bundle folder (its
// manifest.json at the root, the program in bin/, resources in lib/tobrin), a
// "Tobrin.app" folder (with Contents/Info.plist and Contents/Resources), an
// installed copy (<prefix>/bin with <prefix>/lib/tobrin beside it), or the
// build tree.
namespace LinuxBundle {

BundleInfo forExecutable(const QString& executablePath);

// The manifest.json at the root of a bundle folder; nothing when it cannot be
// read, is not a JSON object, or does not name a main executable inside the
// bundle by a plain relative path.
std::optional<BundleManifest> readManifest(const QString& bundleDir);

// A relative path that stays inside the folder it is taken from: no leading
// slash, no ".." component, nothing empty.
bool isPlainRelativePath(const QString& path);

// Whether a resolved path lies in the system's own tree: the root, /usr or
// anything under it.
bool isSystemPath(const QString& canonicalPath);

// Whether this bundle folder may replace itself: it is a relocatable bundle,
// not part of the system's own tree under /usr, and the user can write both
// the folder and the folder that holds it (the swap renames it).
bool canReplaceItself(const QString& bundleDir);

// Reads the string value of one key of an XML property list; empty when the
// file, the key or a string value is missing.
QString plistString(const QString& plistPath, const QString& key);

} // namespace LinuxBundle
