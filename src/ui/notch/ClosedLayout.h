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
    miniBar, // a level bar filled to `fraction`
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
inline constexpr double miniBarWidth = 30;
inline constexpr double miniBarHeight = 5;
} // namespace ClosedMetrics
