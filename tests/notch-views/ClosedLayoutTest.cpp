// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notch/ClosedLayout.h"

#include "core/state/Theme.h"

#include <gtest/gtest.h>

namespace {

// Because the accent matches no fixed colour, a slot expected in accent cannot pass by being
// white, dim, green or red.
const QColor accent = QColor::fromRgbF(0.45f, 0.92f, 0.72f); // Mint, so it differs from every fixed colour
// tint is the colour expected for the equaliser bars.
const QColor tint = QColor(246, 150, 84);
const QColor white = Qt::white;

// Title, artist and focus label are fixed here, so the row tests can expect those exact texts for
// track and focus peeks.
ClosedFacts factsWith(std::optional<Peek> peek, Live live = {}) {
    ClosedFacts facts;
    facts.peek = std::move(peek);
    facts.live = live;
    facts.accent = accent;
    facts.tint = tint;
    facts.title = QStringLiteral("Paper Lanterns");
    facts.artist = QStringLiteral("Quay Lights");
    facts.focusLabel = QStringLiteral("Focus, round 2");
    return facts;
}

// The slots as the tests expect them, every field spelled out: kind, symbol,
// text, countdown, colour, fraction.
Slot symbol(const char* name, const QColor& color) {
    // A symbol slot carries only a name and a colour; text, countdown and fraction stay empty.
    return {SlotKind::symbol, QString::fromLatin1(name), {}, Countdown::none, color, 0};
}

Slot label(const char* text, const QColor& color) {
    return {SlotKind::label, {}, QString::fromLatin1(text), Countdown::none, color, 0};
}

Slot countdown(Countdown source, const QColor& color) {
    return {SlotKind::label, {}, {}, source, color, 0};
}

// Bars are always white, and their text is the percentage drawn beside them.
Slot bar(double fraction, const char* percent) {
    return {SlotKind::miniBar, {}, QString::fromLatin1(percent), Countdown::none, white, fraction};
}

// The art slot has an invalid default QColor, so a left art slot also checks that no colour was
// set.
Slot art() {
    return {SlotKind::art, {}, {}, Countdown::none, {}, 0};
}

Slot eqBars() {
    return {SlotKind::eqBars, {}, {}, Countdown::none, tint, 0};
}

struct SlotCase {
    const char* name;
    ClosedFacts facts;
    Slot left;
    Slot right;
};

// The left slot is checked only by kind, symbol and colour. The right slot is also checked by
// text, countdown and fraction, since only it carries labels, countdowns and bars.
void checkSlots(const std::vector<SlotCase>& cases) {
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Slot left = leftSlot(c.facts);
        const Slot right = rightSlot(c.facts);
        EXPECT_EQ(left.kind, c.left.kind);
        EXPECT_EQ(left.symbol, c.left.symbol);
        EXPECT_EQ(left.color, c.left.color);
        EXPECT_EQ(right.kind, c.right.kind);
        EXPECT_EQ(right.symbol, c.right.symbol);
        EXPECT_EQ(right.text, c.right.text);
        EXPECT_EQ(right.countdown, c.right.countdown);
        EXPECT_EQ(right.color, c.right.color);
        EXPECT_DOUBLE_EQ(right.fraction, c.right.fraction);
    }
}

// The volume symbol goes slash, wave.1, wave.2, wave.3 as the level rises. At 0.004 the bar keeps
// its fraction but the text rounds to "0". Muted forces the slash and an empty bar at any level.
// Battery is green with a bolt when plugged in, white when not, and red for a low warning. Caps
// lock off shows a white symbol with a dim label.
TEST(ClosedLayoutTest, SidePeeksFillBothSlots) {
    checkSlots({
        {"volume at 0.004", factsWith(Peek::volume(0.004f, false)), symbol("speaker.slash.fill", white),
         bar(0.004f, "0")},
        {"volume 0.5 muted", factsWith(Peek::volume(0.5f, true)), symbol("speaker.slash.fill", white),
         bar(0, "0")},
        {"volume 0.3", factsWith(Peek::volume(0.3f, false)), symbol("speaker.wave.1.fill", white),
         bar(0.3f, "30")},
        {"volume 0.4", factsWith(Peek::volume(0.4f, false)), symbol("speaker.wave.2.fill", white),
         bar(0.4f, "40")},
        {"volume 0.75", factsWith(Peek::volume(0.75f, false)), symbol("speaker.wave.3.fill", white),
         bar(0.75f, "75")},
        {"volume 0.8", factsWith(Peek::volume(0.8f, false)), symbol("speaker.wave.3.fill", white),
         bar(0.8f, "80")},
        {"battery 57 plugged in", factsWith(Peek::battery(57, true)), symbol("bolt.fill", Theme::green()),
         label("57%", Theme::green())},
        {"battery 57 unplugged", factsWith(Peek::battery(57, false)), symbol("battery.50percent", white),
         label("57%", white)},
        {"low battery", factsWith(Peek::lowBattery(9)), symbol("battery.25percent", Theme::red()),
         label("9%", Theme::red())},
        {"caps lock on", factsWith(Peek::capsLock(true)), symbol("capslock.fill", accent),
         label("ON", accent)},
        {"caps lock off", factsWith(Peek::capsLock(false)), symbol("capslock", white),
         label("OFF", Theme::dim())},
    });
}

// Each row peek puts its own symbol on the left and a mark on the right. A pointer hint and a
// message leave the right slot empty, and a message's left symbol is the name passed as its second
// argument.
TEST(ClosedLayoutTest, RowPeeksMarkTheSlots) {
    checkSlots({
        {"device", factsWith(Peek::device(QStringLiteral("AirPods Pro"))), symbol("airpodspro", accent),
         symbol("checkmark", accent)},
        {"meeting", factsWith(Peek::meeting(QStringLiteral("Standup"), QStringLiteral("In 5 min"))),
         symbol("calendar", accent), symbol("bell.fill", accent)},
        {"break", factsWith(Peek::focus(true)), symbol("cup.and.saucer.fill", accent),
         countdown(Countdown::timer, accent)},
        {"work round", factsWith(Peek::focus(false)), symbol("brain.head.profile", accent),
         countdown(Countdown::timer, accent)},
        {"download", factsWith(Peek::download(QStringLiteral("a.zip"))),
         symbol("arrow.down.circle.fill", accent), symbol("checkmark", accent)},
        {"updated", factsWith(Peek::updated(QStringLiteral("2.0"))), symbol("sparkles", accent),
         symbol("checkmark", accent)},
        {"timer done", factsWith(Peek::timerDone()), symbol("timer", accent), symbol("bell.fill", accent)},
        {"keys back", factsWith(Peek::keysBack()), symbol("keyboard.fill", accent),
         symbol("lock.open.fill", accent)},
        {"pointer hint", factsWith(Peek::pointerHint()), symbol("cursorarrow", accent), Slot{}},
        {"message", factsWith(Peek::message(QStringLiteral("Build done"), QStringLiteral("checkmark"))),
         symbol("checkmark", accent), Slot{}},
    });
}

TEST(ClosedLayoutTest, LiveActivitiesFillTheSlotsWithoutAPeek) {
    Live music;
    music.music = true;
    Live musicAndTimer = music;
    musicAndTimer.timer = true;
    // locked is built on top of music, so the case below shows that the lock outranks the music
    // slots.
    Live locked = music;
    locked.locked = true;
    Live timer;
    timer.timer = true;

    // A paused timer only dims the countdown; the cover stays on the left.
    ClosedFacts paused = factsWith(std::nullopt, musicAndTimer);
    paused.timerPaused = true;
    ClosedFacts musicOff = factsWith(std::nullopt, music);
    musicOff.showMusic = false;
    ClosedFacts focusBreak = factsWith(std::nullopt, timer);
    focusBreak.focusBreak = true;
    ClosedFacts focusWork = factsWith(std::nullopt, timer);
    focusWork.focusBreak = false;

    // A running timer takes the right slot from the bars, and with no music the left shows the
    // timer or focus symbol. With showMusic off, live music alone fills nothing. A track peek
    // shows cover and bars even while locked or with no live music.
    checkSlots({
        {"nothing", factsWith(std::nullopt), {}, {}},
        {"music", factsWith(std::nullopt, music), art(), eqBars()},
        {"music with showMusic off shows nothing", musicOff, {}, {}},
        {"music and a running timer", factsWith(std::nullopt, musicAndTimer), art(),
         countdown(Countdown::timer, accent)},
        {"music and a paused timer", paused, art(), countdown(Countdown::timer, Theme::dim())},
        {"plain countdown", factsWith(std::nullopt, timer), symbol("timer", accent),
         countdown(Countdown::timer, accent)},
        {"focus break", focusBreak, symbol("cup.and.saucer.fill", accent),
         countdown(Countdown::timer, accent)},
        {"focus work", focusWork, symbol("brain.head.profile", accent), countdown(Countdown::timer, accent)},
        {"keyboard locked with music", factsWith(std::nullopt, locked), symbol("lock.fill", accent),
         countdown(Countdown::keys, accent)},
        {"track peek while locked", factsWith(Peek::track(), locked), art(), eqBars()},
        {"track peek without live music", factsWith(Peek::track()), art(), eqBars()},
    });
}

// The last flag of a RowText is set only for the downloaded file name, the row whose cut
// ClosedViewTest expects to keep the extension. Emphasised texts are white, and the other part is
// dim.
TEST(ClosedLayoutTest, RowBelowFollowsThePeekTable) {
    const QColor dim = Theme::dim();
    struct Case {
        const char* name;
        Peek peek;
        RowText first;
        std::optional<RowText> second;
    };
    const Case cases[]{
        {"device",
         Peek::device(QStringLiteral("AirPods Pro")),
         {QStringLiteral("Sound is now on"), false, dim, false},
         RowText{QStringLiteral("AirPods Pro"), true, white, false}},
        {"meeting",
         Peek::meeting(QStringLiteral("Standup"), QStringLiteral("In 5 min")),
         {QStringLiteral("In 5 min"), false, dim, false},
         RowText{QStringLiteral("Standup"), true, white, false}},
        {"break",
         Peek::focus(true),
         {QStringLiteral("Break time"), true, white, false},
         RowText{QStringLiteral("Focus, round 2"), false, dim, false}},
        {"work",
         Peek::focus(false),
         {QStringLiteral("Back to work"), true, white, false},
         RowText{QStringLiteral("Focus, round 2"), false, dim, false}},
        {"download",
         Peek::download(QStringLiteral("report.pdf")),
         {QStringLiteral("Downloaded"), false, dim, false},
         RowText{QStringLiteral("report.pdf"), true, white, true}},
        {"updated",
         Peek::updated(QStringLiteral("1.4.2")),
         {QStringLiteral("Tobrin updated to"), false, dim, false},
         RowText{QStringLiteral("1.4.2"), true, white, false}},
        {"track",
         Peek::track(),
         {QStringLiteral("Paper Lanterns"), true, white, false},
         RowText{QStringLiteral("Quay Lights"), false, dim, false}},
        {"timer done",
         Peek::timerDone(),
         {QStringLiteral("Timer finished"), true, white, false},
         std::nullopt},
        {"keys back",
         Peek::keysBack(),
         {QStringLiteral("Keyboard unlocked"), true, white, false},
         std::nullopt},
        {"pointer hint",
         Peek::pointerHint(),
         {QStringLiteral("Rest the pointer here to open Tobrin"), true, white, false},
         std::nullopt},
        {"message, as plain text",
         Peek::message(QStringLiteral("<b>Build</b> done"), QStringLiteral("checkmark")),
         {QStringLiteral("<b>Build</b> done"), true, white, false},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row peek gives a peek row 30 high, whatever its texts; a missing second part is
        // nullopt, not an empty RowText.
        const Row row = rowBelow(factsWith(c.peek));
        EXPECT_EQ(row.kind, RowKind::peek);
        EXPECT_EQ(row.height(), 30);
        EXPECT_EQ(row.first, c.first);
        EXPECT_EQ(row.second, c.second);
    }
}

// The lyric row, 28 high, needs music and a lyric line with no lock and no peek. A side peek such
// as volume hides it, while a track peek replaces it with its own row.
TEST(ClosedLayoutTest, LyricRowOnlyWithoutPeekAndWithoutLock) {
    Live lyric;
    lyric.music = true;
    lyric.lyric = true;
    Live lockedLyric = lyric;
    lockedLyric.locked = true;

    EXPECT_EQ(rowBelow(factsWith(std::nullopt, lyric)).kind, RowKind::lyric);
    EXPECT_EQ(rowBelow(factsWith(std::nullopt, lyric)).height(), 28);
    EXPECT_EQ(rowBelow(factsWith(std::nullopt, lockedLyric)).kind, RowKind::none);
    EXPECT_EQ(rowBelow(factsWith(Peek::volume(0.5f, false), lyric)).kind, RowKind::none)
        << "side peeks have no row, not even the lyric line";
    EXPECT_EQ(rowBelow(factsWith(Peek::track(), lyric)).kind, RowKind::peek);
    EXPECT_EQ(rowBelow(factsWith(std::nullopt)).kind, RowKind::none);
}

// Matching ignores case, and the order matters. "AirPods Max" and "AirPods Pro" must match before
// plain "AirPods". "MacBook Pro Speakers" and "Built-in display audio" must reach laptop before
// speakers or display do. "Nettvbox" shows "tv" matches inside a word. "Studio Monitor" goes to
// tv, while "Studio Speakers" and an empty name fall back to hifispeaker.fill.
TEST(ClosedLayoutTest, DeviceIconsByNameInTableOrder) {
    const std::pair<const char*, const char*> cases[]{
        {"AirPods Pro", "airpodspro"},
        {"AIRPODS PRO", "airpodspro"},
        {"Anna's AirPods Max", "airpodsmax"},
        {"AirPods", "airpods"},
        {"WH-1000XM4 Headphones", "headphones"},
        {"Galaxy Buds2", "headphones"},
        {"Beats Flex", "headphones"},
        {"USB Headset", "headphones"},
        {"MacBook Pro Speakers", "laptopcomputer"},
        {"Built-in Audio Analog Stereo", "laptopcomputer"},
        {"Built-in display audio", "laptopcomputer"},
        {"LG UltraFine Display", "tv"},
        {"Living room TV", "tv"},
        {"Nettvbox", "tv"},
        {"Studio Monitor", "tv"},
        {"Studio Speakers", "hifispeaker.fill"},
        {"", "hifispeaker.fill"},
    };
    for (const auto& [name, icon] : cases)
        EXPECT_EQ(deviceIcon(QString::fromUtf8(name)), QString::fromLatin1(icon)) << name;
}

} // namespace
