#include "ClosedLayout.h"

#include "core/state/Theme.h"

#include <array>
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

bool showsMusic(const ClosedFacts& facts) {
    return (facts.live.music && facts.showMusic) || (facts.peek && facts.peek->kind == Peek::Kind::track);
}

// A peek other than `track` decides the slots by itself.
const Peek* decidingPeek(const ClosedFacts& facts) {
    if (!facts.peek || facts.peek->kind == Peek::Kind::track)
        return nullptr;
    return &*facts.peek;
}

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

Slot leftSlot(const ClosedFacts& facts) {
    const QColor& accent = facts.accent;
    if (const Peek* peek = decidingPeek(facts)) {
        switch (peek->kind) {
        case Peek::Kind::volume:
            return symbol(volumeSymbol(peek->level, peek->flag), Qt::white);
        case Peek::Kind::battery:
            return peek->flag ? symbol(QStringLiteral("bolt.fill"), Theme::green())
                              : symbol(QStringLiteral("battery.50percent"), Qt::white);
        case Peek::Kind::lowBattery:
            return symbol(QStringLiteral("battery.25percent"), Theme::red());
        case Peek::Kind::capsLock:
            return peek->flag ? symbol(QStringLiteral("capslock.fill"), accent)
                              : symbol(QStringLiteral("capslock"), Qt::white);
        case Peek::Kind::device:
            return symbol(deviceIcon(peek->text), accent);
        case Peek::Kind::meeting:
            return symbol(QStringLiteral("calendar"), accent);
        case Peek::Kind::focus:
            return symbol(focusSymbol(peek->flag), accent);
        case Peek::Kind::download:
            return symbol(QStringLiteral("arrow.down.circle.fill"), accent);
        case Peek::Kind::updated:
            return symbol(QStringLiteral("sparkles"), accent);
        case Peek::Kind::timerDone:
            return symbol(QStringLiteral("timer"), accent);
        case Peek::Kind::keysBack:
            return symbol(QStringLiteral("keyboard.fill"), accent);
        case Peek::Kind::message:
            return symbol(peek->detail, accent);
        case Peek::Kind::track:
            break;
        }
    }
    if (facts.live.locked && !facts.peek)
        return symbol(QStringLiteral("lock.fill"), accent);
    if (showsMusic(facts)) {
        Slot slot;
        slot.kind = SlotKind::art;
        return slot;
    }
    if (facts.live.timer) {
        if (facts.focusBreak)
            return symbol(focusSymbol(*facts.focusBreak), accent);
        return symbol(QStringLiteral("timer"), accent);
    }
    return {};
}

Slot rightSlot(const ClosedFacts& facts) {
    const QColor& accent = facts.accent;
    if (const Peek* peek = decidingPeek(facts)) {
        switch (peek->kind) {
        case Peek::Kind::volume: {
            Slot slot;
            slot.kind = SlotKind::miniBar;
            slot.fraction = peek->flag ? 0.0 : static_cast<double>(peek->level);
            slot.color = Qt::white;
            return slot;
        }
        case Peek::Kind::battery:
            return label(QString::number(peek->percent) + QLatin1Char('%'),
                         peek->flag ? Theme::green() : QColor(Qt::white));
        case Peek::Kind::lowBattery:
            return label(QString::number(peek->percent) + QLatin1Char('%'), Theme::red());
        case Peek::Kind::capsLock:
            return peek->flag ? label(QStringLiteral("ON"), accent)
                              : label(QStringLiteral("OFF"), Theme::dim());
        case Peek::Kind::device:
        case Peek::Kind::download:
        case Peek::Kind::updated:
            return symbol(QStringLiteral("checkmark"), accent);
        case Peek::Kind::meeting:
        case Peek::Kind::timerDone:
            return symbol(QStringLiteral("bell.fill"), accent);
        case Peek::Kind::focus:
            return countdown(Countdown::timer, accent);
        case Peek::Kind::keysBack:
            return symbol(QStringLiteral("lock.open.fill"), accent);
        case Peek::Kind::message:
            return {};
        case Peek::Kind::track:
            break;
        }
    }
    if (facts.live.locked && !facts.peek)
        return countdown(Countdown::keys, accent);
    if (facts.live.timer && !facts.peek)
        return countdown(Countdown::timer, facts.timerPaused ? Theme::dim() : accent);
    if (showsMusic(facts)) {
        Slot slot;
        slot.kind = SlotKind::eqBars;
        slot.color = facts.tint;
        return slot;
    }
    return {};
}

Row rowBelow(const ClosedFacts& facts) {
    Row row;
    if (!facts.peek) {
        if (facts.live.lyric && !facts.live.locked)
            row.kind = RowKind::lyric;
        return row;
    }
    const Peek& peek = *facts.peek;
    if (peek.isSide())
        return row;
    row.kind = RowKind::peek;
    const QColor dim = Theme::dim();
    switch (peek.kind) {
    case Peek::Kind::device:
        row.first = plain(QStringLiteral("Sound is now on"), dim);
        row.second = strong(peek.text);
        break;
    case Peek::Kind::meeting:
        row.first = plain(peek.detail, dim);
        row.second = strong(peek.text);
        break;
    case Peek::Kind::focus:
        row.first = strong(peek.flag ? QStringLiteral("Break time") : QStringLiteral("Back to work"));
        row.second = plain(facts.focusLabel, dim);
        break;
    case Peek::Kind::download:
        row.first = plain(QStringLiteral("Downloaded"), dim);
        row.second = strong(peek.text);
        row.second->elideMiddle = true;
        break;
    case Peek::Kind::updated:
        row.first = plain(QStringLiteral("Tobrin updated to"), dim);
        row.second = strong(peek.text);
        break;
    case Peek::Kind::track:
        row.first = strong(facts.title);
        row.second = plain(facts.artist, dim);
        break;
    case Peek::Kind::timerDone:
        row.first = strong(QStringLiteral("Timer finished"));
        break;
    case Peek::Kind::keysBack:
        row.first = strong(QStringLiteral("Keyboard unlocked"));
        break;
    case Peek::Kind::message:
        row.first = strong(peek.text);
        break;
    default:
        break;
    }
    return row;
}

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
