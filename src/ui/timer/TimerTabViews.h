// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>

#include <QString>

// What the timer tab shows, decided from plain values.
namespace TimerTabViews {

// Quick-start lengths in minutes, in button order.
inline constexpr std::array<int, 6> presets{1, 5, 10, 15, 25, 45};
inline constexpr int customStart = 20;
inline constexpr int customSmallest = 1;
inline constexpr int customLargest = 180;

// One minute at a time up to ten, five at a time above, within 1...180.
int customDown(int minutes);
int customUp(int minutes);
// A typed length, or nothing when the text is not a whole number of minutes in range.
std::optional<int> customTyped(const QString& text);

struct RingFacts {
    bool exists = false; // running or paused
    bool paused = false;
    bool focusCycle = false;
    bool focusBreak = false;
    double remaining = 0;
    double total = 0;
    int custom = customStart;
};

struct Ring {
    double arc = 0;   // the share of the circle the arc covers, 0 for none
    bool dim = false; // the arc in the dim colour instead of the accent
    QString upper;
    QString lower;
};
Ring ring(const RingFacts& facts);

QString explanation(bool focusCycle, bool paused);
QString presetTitle(int minutes);

} // namespace TimerTabViews
