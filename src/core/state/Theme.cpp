// SPDX-License-Identifier: GPL-3.0-or-later
#include "Theme.h"

namespace Theme {

const std::vector<Accent>& accents() {
    // The list is built on the first call and kept for the rest of the run; its order is the order
    // the settings show.
    static const std::vector<Accent> list{
        {QStringLiteral("Amber"), amber()},
        {QStringLiteral("Mint"), QColor::fromRgbF(0.45f, 0.92f, 0.72f)},
        {QStringLiteral("Sky"), QColor::fromRgbF(0.45f, 0.75f, 1.0f)},
        {QStringLiteral("Rose"), QColor::fromRgbF(1.0f, 0.5f, 0.62f)},
        {QStringLiteral("Violet"), QColor::fromRgbF(0.74f, 0.62f, 1.0f)},
        {QStringLiteral("White"), white(0.92f)},
    };
    return list;
}

// Matching is exact and case-sensitive; any name not in the list gives amber.
QColor accentNamed(const QString& name) {
    for (const Accent& accent : accents()) {
        if (accent.name == name)
            return accent.color;
    }
    return amber();
}

} // namespace Theme
