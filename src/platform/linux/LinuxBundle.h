#pragma once

#include "platform/Bundle.h"

// Works out where the program runs from: a relocatable "Tobrin.app" folder
// (with Contents/Info.plist and Contents/Resources), an installed copy
// (<prefix>/bin with <prefix>/lib/tobrin beside it), or the build tree.
namespace LinuxBundle {

BundleInfo forExecutable(const QString& executablePath);

// Reads the string value of one key of an XML property list; empty when the
// file, the key or a string value is missing.
QString plistString(const QString& plistPath, const QString& key);

} // namespace LinuxBundle
