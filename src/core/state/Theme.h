#pragma once

#include <utility>
#include <vector>

#include <QColor>
#include <QString>

// The fixed palette every coloured element derives from.
namespace Theme {

inline QColor amber() {
    return QColor::fromRgbF(1.0f, 0.71f, 0.33f);
}
inline QColor dim() {
    return QColor::fromRgbF(1, 1, 1, 0.55f);
}
inline QColor faint() {
    return QColor::fromRgbF(1, 1, 1, 0.08f);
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
