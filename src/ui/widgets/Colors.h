#pragma once

#include <QColor>

// The system colours the design names by meaning; these are the dark-mode
// values, since the notch is always dark.
namespace Colors {

inline QColor green() {
    return QColor::fromRgbF(0.19f, 0.82f, 0.35f);
}
inline QColor red() {
    return QColor::fromRgbF(1.0f, 0.27f, 0.23f);
}

} // namespace Colors
