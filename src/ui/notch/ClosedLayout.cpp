// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClosedLayout.h"

#include "core/state/Theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

Slot symbol(const QString& name, const QColor& color) {
    Slot slot;
    slot.kind = SlotKind::symbol;
    slot.symbol = name;
    slot.color = color;
    return slot;
}

Slot label(const QString& text, const QColor& color) {
    Slot slot;
    slot.kind = SlotKind::label;
    slot.text = text;
    slot.color = color;
    return slot;
}

// A countdown slot is a label whose text is left empty. What it shows comes from the countdown
// source instead.
Slot countdown(Countdown source, const QColor& color) {
    Slot slot;
    slot.kind = SlotKind::label;
    slot.countdown = source;
    slot.color = color;
    return slot;
}

QString focusSymbol(bool breakTime) {
    return breakTime ? QStringLiteral("cup.and.saucer.fill") : QStringLiteral("brain.head.profile");
}

// A track peek shows music even when the music setting is off or nothing is live.
bool showsMusic(const ClosedFacts& facts) {
    return (facts.live.music && facts.showMusic) || (facts.peek && facts.peek->is<Peek::Track>());
}

// A peek other than `track` decides the slots by itself.
const Peek* decidingPeek(const ClosedFacts& facts) {
    // A track peek returns null here, so the live state and the music rules still decide the slots
    // under it.
    if (!facts.peek || facts.peek->is<Peek::Track>())
        return nullptr;
    return &*facts.peek;
}

// Both helpers build row texts with the fourth flag, which marks middle eliding, set to false. The
// strong helper differs only in its second flag and its white colour.
RowText plain(const QString& text, const QColor& color) {
    return {text, false, color, false};
}

RowText strong(const QString& text) {
    return {text, true, Qt::white, false};
}

} // namespace

QString volumeSymbol(float level, bool muted) {
    if (muted || level < 0.005f)
        return QStringLiteral("speaker.slash.fill");
    if (level < 0.4f)
        return QStringLiteral("speaker.wave.1.fill");
    if (level < 0.75f)
        return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.wave.3.fill");
}

namespace {

// The left slot while a peek other than `track` decides it.
Slot leftSlotOf(const Peek& peek, const QColor& accent) {
    // Overloaded with std::visit needs a handler for every payload type to compile. A track
    // payload gives an empty slot here.
    return std::visit(
        Overloaded{
            [](const Peek::Volume& volume) {
                return symbol(volumeSymbol(volume.level, volume.muted), Qt::white);
            },
            [](const Peek::Battery& battery) {
                return battery.pluggedIn ? symbol(QStringLiteral("bolt.fill"), Theme::green())
                                         : symbol(QStringLiteral("battery.50percent"), Qt::white);
            },
            [](const Peek::LowBattery&) { return symbol(QStringLiteral("battery.25percent"), Theme::red()); },
            [&accent](const Peek::CapsLock& caps) {
                return caps.on ? symbol(QStringLiteral("capslock.fill"), accent)
                               : symbol(QStringLiteral("capslock"), Qt::white);
            },
            [&accent](const Peek::Device& device) { return symbol(deviceIcon(device.name), accent); },
            [&accent](const Peek::Meeting&) { return symbol(QStringLiteral("calendar"), accent); },
            [&accent](const Peek::Focus& focus) { return symbol(focusSymbol(focus.breakBegins), accent); },
            [&accent](const Peek::Download&) {
                return symbol(QStringLiteral("arrow.down.circle.fill"), accent);
            },
            [&accent](const Peek::Updated&) { return symbol(QStringLiteral("sparkles"), accent); },
            [](const Peek::Track&) { return Slot{}; },
            [&accent](const Peek::TimerDone&) { return symbol(QStringLiteral("timer"), accent); },
            [&accent](const Peek::KeysBack&) { return symbol(QStringLiteral("keyboard.fill"), accent); },
            [&accent](const Peek::PointerHint&) { return symbol(QStringLiteral("cursorarrow"), accent); },
            [&accent](const Peek::Message& message) { return symbol(message.symbol, accent); },
        },
        peek.payload);
}

// The right slot while a peek other than `track` decides it.
Slot rightSlotOf(const Peek& peek, const QColor& accent) {
    return std::visit(
        Overloaded{
            [](const Peek::Volume& volume) {
                Slot slot;
                slot.kind = SlotKind::miniBar;
                // Muted shows 0 whatever the level. The percentage is rounded from a clamped copy
                // of the fraction, so 0.426 shows "43". The fraction itself keeps the level
                // unclamped.
                slot.fraction = volume.muted ? 0.0 : static_cast<double>(volume.level);
                slot.text = QString::number(std::lround(std::clamp(slot.fraction, 0.0, 1.0) * 100));
                slot.color = Qt::white;
                return slot;
            },
            [](const Peek::Battery& battery) {
                // The percentage turns green while plugged in and stays white otherwise; a
                // low-battery peek always uses red.
                return label(QString::number(battery.percent) + QLatin1Char('%'),
                             battery.pluggedIn ? Theme::green() : QColor(Qt::white));
            },
            [](const Peek::LowBattery& battery) {
                return label(QString::number(battery.percent) + QLatin1Char('%'), Theme::red());
            },
            [&accent](const Peek::CapsLock& caps) {
                return caps.on ? label(QStringLiteral("ON"), accent)
                               : label(QStringLiteral("OFF"), Theme::dim());
            },
            [&accent](const Peek::Device&) { return symbol(QStringLiteral("checkmark"), accent); },
            [&accent](const Peek::Meeting&) { return symbol(QStringLiteral("bell.fill"), accent); },
            [&accent](const Peek::Focus&) { return countdown(Countdown::timer, accent); },
            [&accent](const Peek::Download&) { return symbol(QStringLiteral("checkmark"), accent); },
            [&accent](const Peek::Updated&) { return symbol(QStringLiteral("checkmark"), accent); },
            [](const Peek::Track&) { return Slot{}; },
            [&accent](const Peek::TimerDone&) { return symbol(QStringLiteral("bell.fill"), accent); },
            [&accent](const Peek::KeysBack&) { return symbol(QStringLiteral("lock.open.fill"), accent); },
            [](const Peek::PointerHint&) { return Slot{}; },
            [](const Peek::Message&) { return Slot{}; },
        },
        peek.payload);
}

// The two texts of a row peek; a side peek has none.
void fillPeekRow(Row& row, const Peek& peek, const ClosedFacts& facts) {
    const QColor dim = Theme::dim();
    // The volume, battery, low-battery and caps-lock payloads set neither text and leave the row's
    // texts empty.
    std::visit(Overloaded{
                   [](const Peek::Volume&) {},
                   [](const Peek::Battery&) {},
                   [](const Peek::LowBattery&) {},
                   [](const Peek::CapsLock&) {},
                   [&](const Peek::Device& device) {
                       row.first = plain(QStringLiteral("Sound is now on"), dim);
                       row.second = strong(device.name);
                   },
                   [&](const Peek::Meeting& meeting) {
                       row.first = plain(meeting.text, dim);
                       row.second = strong(meeting.title);
                   },
                   [&](const Peek::Focus& focus) {
                       row.first = strong(focus.breakBegins ? QStringLiteral("Break time")
                                                            : QStringLiteral("Back to work"));
                       row.second = plain(facts.focusLabel, dim);
                   },
                   [&](const Peek::Download& download) {
                       row.first = plain(QStringLiteral("Downloaded"), dim);
                       row.second = strong(download.fileName);
                       // A long file name keeps both its start and its extension visible by
                       // eliding in the middle.
                       row.second->elideMiddle = true;
                   },
                   [&](const Peek::Updated& updated) {
                       row.first = plain(QStringLiteral("Tobrin updated to"), dim);
                       row.second = strong(updated.version);
                   },
                   [&](const Peek::Track&) {
                       // The track row takes its texts from the facts, not from the peek, so it
                       // always shows the title and artist the facts carry.
                       row.first = strong(facts.title);
                       row.second = plain(facts.artist, dim);
                   },
                   [&](const Peek::TimerDone&) { row.first = strong(QStringLiteral("Timer finished")); },
                   [&](const Peek::KeysBack&) { row.first = strong(QStringLiteral("Keyboard unlocked")); },
                   [&](const Peek::PointerHint&) {
                       row.first = strong(QStringLiteral("Rest the pointer here to open Tobrin"));
                   },
                   [&](const Peek::Message& message) { row.first = strong(message.text); },
               },
               peek.payload);
}

} // namespace

// Priority runs from a deciding peek, then the lock (only when there is no peek at all), then
// music, then a timer. Otherwise the slot is empty.
Slot leftSlot(const ClosedFacts& facts) {
    const QColor& accent = facts.accent;
    if (const Peek* peek = decidingPeek(facts))
        return leftSlotOf(*peek, accent);
    // The lock needs no peek at all, so a track peek over a lock shows the music art instead of
    // the lock.
    if (facts.live.locked && !facts.peek)
        return symbol(QStringLiteral("lock.fill"), accent);
    if (showsMusic(facts)) {
        Slot slot;
        slot.kind = SlotKind::art;
        return slot;
    }
    if (facts.live.timer) {
        // A known focus phase picks the focus symbol by break or work; without one, the plain
        // timer symbol shows.
        if (facts.focusBreak)
            return symbol(focusSymbol(*facts.focusBreak), accent);
        return symbol(QStringLiteral("timer"), accent);
    }
    return {};
}

// The timer outranks music here, unlike on the left. With both live and no peek, the left shows
// the art and the right shows the timer countdown. A track peek skips the lock and timer and shows
// the equaliser.
Slot rightSlot(const ClosedFacts& facts) {
    const QColor& accent = facts.accent;
    if (const Peek* peek = decidingPeek(facts))
        return rightSlotOf(*peek, accent);
    if (facts.live.locked && !facts.peek)
        return countdown(Countdown::keys, accent);
    if (facts.live.timer && !facts.peek)
        return countdown(Countdown::timer, facts.timerPaused ? Theme::dim() : accent);
    if (showsMusic(facts)) {
        Slot slot;
        // The equaliser bars take the music tint, matching the card, rather than the accent.
        slot.kind = SlotKind::eqBars;
        slot.color = facts.tint;
        return slot;
    }
    return {};
}

Row rowBelow(const ClosedFacts& facts) {
    Row row;
    // With no peek, the lyric row shows only while a lyric is live and the keys are not locked.
    // Otherwise the row keeps its default kind.
    if (!facts.peek) {
        if (facts.live.lyric && !facts.live.locked)
            row.kind = RowKind::lyric;
        return row;
    }
    const Peek& peek = *facts.peek;
    // Side peeks live wholly in the two slots and leave the row at its default.
    if (peek.isSide())
        return row;
    row.kind = RowKind::peek;
    fillPeekRow(row, peek, facts);
    return row;
}

namespace RowScroll {

namespace {

// Speed spreads the overflow over the time left after both rests, but never goes below
// slowestSpeed. If no time is left, the speed is infinite and the row jumps to its end once the
// start rest has passed.
double speed(double overflow, double shownFor) {
    const double window = shownFor - restAtStart - restAtEnd;
    if (window <= 0)
        return std::numeric_limits<double>::infinity();
    return std::max(slowestSpeed, overflow / window);
}

} // namespace

// Past the start rest, elapsed minus restAtStart is positive. An infinite speed therefore gives an
// infinite distance, which the check below turns into exactly the overflow.
double offset(double overflow, double elapsed, double shownFor) {
    if (overflow <= 0 || elapsed <= restAtStart)
        return 0;
    const double moved = (elapsed - restAtStart) * speed(overflow, shownFor);
    // Within a thousandth of a pixel of its end the row is there: a time that
    // lands on the end exactly must not leave it a rounding error short.
    return moved >= overflow - 1e-3 ? overflow : moved;
}

// This is false for a row that fits, and false once the offset has reached its end.
bool isUnderWay(double overflow, double elapsed, double shownFor) {
    return overflow > 0 && offset(overflow, elapsed, shownFor) < overflow;
}

} // namespace RowScroll

// The first row fades out over the first half and the second fades in over the second, so neither
// shows at 0.5. Examples: 0.25 gives (0.5, 0) and 0.75 gives (0, 0.5).
RowOpacities rowOpacities(double progress) {
    const double p = std::clamp(progress, 0.0, 1.0);
    return {std::max(0.0, 1 - 2 * p), std::max(0.0, 2 * p - 1)};
}

// Matching is case-insensitive on substrings, and the first matching rule wins. That is why longer
// names come before the names they contain, so the more specific icon is chosen. A name matching
// nothing gets the speaker icon. Example: "Studio Headphones" lowercases to contain "headphone",
// which gives "headphones".
QString deviceIcon(const QString& name) {
    static const std::array<std::pair<const char*, const char*>, 12> rules{{
        {"airpods max", "airpodsmax"},
        {"airpods pro", "airpodspro"},
        {"airpods", "airpods"},
        {"headphone", "headphones"},
        {"buds", "headphones"},
        {"beats", "headphones"},
        {"headset", "headphones"},
        {"macbook", "laptopcomputer"},
        {"built-in", "laptopcomputer"},
        {"display", "tv"},
        {"tv", "tv"},
        {"monitor", "tv"},
    }};
    const QString lower = name.toLower();
    for (const auto& [part, symbol] : rules) {
        if (lower.contains(QLatin1String(part)))
            return QString::fromLatin1(symbol);
    }
    return QStringLiteral("hifispeaker.fill");
}
