// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/Peek.h"

#include <optional>

#include <QColor>
#include <QString>

// What the closed notch shows where, decided from plain values so that the
// tables can be checked without drawing anything.

// The facts the closed notch decides from, read from the models at one moment.
struct ClosedFacts {
    std::optional<Peek> peek;
    Live live;
    bool showMusic = true;
    // The countdown is paused (it has time left but is not running).
    bool timerPaused = false;
    // Set while a focus cycle runs: true during a break, false during a work round.
    std::optional<bool> focusBreak;
    QColor accent;
    QColor tint;
    QString title;
    QString artist;
    QString focusLabel;
};

enum class SlotKind {
    empty,
    symbol,  // a symbol in `color`
    art,     // the song's cover
    label,   // `text` in `color`, or a countdown read at every tick
    miniBar, // a level bar filled to `fraction`, with `text` (the level in percent) beside it
    eqBars,  // level bars moving with the music, in `color`
};

// A label that counts down reads its text at each tick from one of these.
enum class Countdown { none, timer, keys };

struct Slot {
    SlotKind kind = SlotKind::empty;
    QString symbol;
    QString text;
    Countdown countdown = Countdown::none;
    QColor color;
    double fraction = 0;

    friend bool operator==(const Slot&, const Slot&) = default;
};

Slot leftSlot(const ClosedFacts& facts);
Slot rightSlot(const ClosedFacts& facts);

enum class RowKind { none, peek, lyric };

struct RowText {
    QString text;
    bool semibold = false;
    QColor color;
    // Shortened in the middle when too long (file names keep their extension).
    bool elideMiddle = false;

    friend bool operator==(const RowText&, const RowText&) = default;
};

struct Row {
    RowKind kind = RowKind::none;
    RowText first;
    std::optional<RowText> second;

    double height() const { return kind == RowKind::peek ? 30 : kind == RowKind::lyric ? 28 : 0; }
};

Row rowBelow(const ClosedFacts& facts);

// A peek row too wide for its room is not cut: it rests at its start, scrolls
// once until its end is in view and rests there, all within the time the peek
// shows. `overflow` is how much wider than its room the row is, `elapsed` the
// seconds since the row appeared, `shownFor` how long the peek shows.
namespace RowScroll {
inline constexpr double restAtStart = 0.8;
inline constexpr double restAtEnd = 1.0;
// Slower than this a scroll drags; a short peek with a long text scrolls faster.
inline constexpr double slowestSpeed = 45;
// Longer texts are cut first: past this a scroll is too fast to read.
inline constexpr double longestOverflowFactor = 1;
double offset(double overflow, double elapsed, double shownFor);
// Whether the row is still to move or moving, so the view keeps drawing frames.
bool isUnderWay(double overflow, double elapsed, double shownFor);
} // namespace RowScroll

// How a peek row on its way out and the one replacing it fade, `progress`
// (0 to 1) into the change: the old one is gone before the new one appears,
// so two texts at the same place never show over each other.
struct RowOpacities {
    double leaving = 0;
    double shown = 1;
    friend bool operator==(const RowOpacities&, const RowOpacities&) = default;
};
RowOpacities rowOpacities(double progress);

// The symbol for an audio output device, from its name.
QString deviceIcon(const QString& name);

// The volume symbol for a level.
QString volumeSymbol(float level, bool muted);

namespace ClosedMetrics {
inline constexpr double slotWidth = 46;
inline constexpr double symbolSize = 13;
inline constexpr double labelSize = 11;
inline constexpr double labelMinimumScale = 0.7;
inline constexpr double rowTextSize = 12;
inline constexpr double rowSpacing = 6;
inline constexpr double rowPadding = 18;
inline constexpr double lyricSize = 12.5;
inline constexpr double artSize = 20;
inline constexpr double artRadius = 5.5;
inline constexpr double miniBarWidth = 20;
inline constexpr double miniBarHeight = 5;
// The bar's left edge within its slot, and the gap between it and its number.
inline constexpr double miniBarInset = 4;
inline constexpr double miniBarGap = 3;
} // namespace ClosedMetrics
