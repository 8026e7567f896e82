// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>
#include <vector>

#include <QColor>
#include <QString>

// The fixed palette every coloured element derives from. The notch is always
// black, so the palette is the dark one.
namespace Theme {

// White at an opacity: the light tints on the black notch.
inline QColor white(float opacity) {
    return QColor::fromRgbF(1, 1, 1, opacity);
}

inline QColor amber() {
    return QColor::fromRgbF(1.0f, 0.71f, 0.33f);
}
inline QColor dim() {
    return white(0.55f);
}
inline QColor faint() {
    return white(0.08f);
}
// Behind plain pills and hovered control buttons.
inline QColor controlFill() {
    return white(0.12f);
}
// The empty part of rings and level bars.
inline QColor ringTrack() {
    return white(0.10f);
}
inline QColor barTrack() {
    return white(0.2f);
}
// The system's green and red in their dark-mode values: charging, and low
// battery.
inline QColor green() {
    return QColor::fromRgbF(0.19f, 0.82f, 0.35f);
}
inline QColor red() {
    return QColor::fromRgbF(1.0f, 0.27f, 0.23f);
}

struct Accent {
    QString name;
    QColor color;
};

// In the order the settings list them.
const std::vector<Accent>& accents();

// The accent with exactly this name, or amber.
QColor accentNamed(const QString& name);

} // namespace Theme
