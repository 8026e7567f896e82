// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/Tab.h"

#include <vector>

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

// What the open card shows where, decided from plain values so that the tab
// bar and its indicators can be checked without drawing anything.
namespace OpenLayout {

inline constexpr QSizeF cardSize{640, 226};
inline constexpr double headerPadding = 18;
inline constexpr double tabButtonSpacing = 3;
inline constexpr QSizeF tabButtonSize{26, 20};
inline constexpr double indicatorSpacing = 10;
inline constexpr double contentSide = 20;
inline constexpr double contentTop = 8;
inline constexpr double contentBottom = 16;

struct TabButtonColors {
    QColor symbol;
    QColor capsule;
};
// Black on the accent for the selected tab, dim on faint for the others.
TabButtonColors tabButtonColors(bool selected, const QColor& accent);

// The header is at least 30 high and as high as the notch.
double headerHeight(QSizeF notchSize);
// The selected tab's area below the header, in card coordinates.
QRectF contentRect(QSizeF notchSize);

// The tabs on the left of the camera housing, in order; settings sits on the right.
std::vector<Tab> leftTabs();

// Where the header puts its pieces. The right-hand group holds the indicators
// (each as wide as given, in order) and ends with the settings button.
struct Header {
    std::vector<QRectF> leftButtons;
    std::vector<QRectF> indicators;
    QRectF settingsButton;
    // The gap kept clear for the camera housing, between the two groups.
    double gapLeft = 0;
    double gapRight = 0;
};
Header header(QSizeF notchSize, const std::vector<double>& indicatorWidths);

// The timer indicator shows while a countdown exists, except on the timer tab itself.
bool showsTimerIndicator(bool isRunning, bool hasPausedLeft, Tab selected);
QColor timerIndicatorColor(bool paused, const QColor& accent);

// The battery as the indicator needs it; plain values, so any source can feed it.
struct BatteryReading {
    bool hasBattery = false;
    int percent = 0;
    bool pluggedIn = false;

    friend bool operator==(const BatteryReading&, const BatteryReading&) = default;
};

struct BatteryIndicator {
    bool shown = false;
    QString symbol;
    QString text;
    QColor color;
};
BatteryIndicator batteryIndicator(const BatteryReading& battery);

} // namespace OpenLayout
