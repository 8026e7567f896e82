// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/Symbols.h"

#include "core/state/Theme.h"
#include "ui/notch/ClosedLayout.h"
#include "ui/widgets/Fonts.h"

#include <set>
#include <string>

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// The test checks the table against the icon font actually loaded, so a missing font fails once up
// front rather than once per entry.
TEST(SymbolsTest, EveryNameHasAGlyphTheIconFontReallyHas) {
    const QFont font = Fonts::symbols(24);
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("Material Icons")) << "the icon font is not installed";
    const QFontMetrics metrics(font);
    std::set<std::string> names;
    for (const Symbols::Entry& entry : Symbols::table()) {
        SCOPED_TRACE(entry.name);
        // Because insert reports false for a name already seen, a duplicate entry fails here.
        EXPECT_TRUE(names.insert(entry.name).second) << "listed twice";
        // inFontUcs4 takes the full code point, so glyphs beyond the basic multilingual plane are
        // checked as well.
        EXPECT_TRUE(metrics.inFontUcs4(entry.glyph));
    }
}

TEST(SymbolsTest, KnowsEverySymbolTheProgramNames) {
    // Names the closed notch, the tab bar, the music and stats views and the tray use.
    const char* const used[]{
        "speaker.slash.fill",
        "speaker.wave.1.fill",
        "speaker.wave.2.fill",
        "speaker.wave.3.fill",
        "bolt.fill",
        "battery.25percent",
        "battery.50percent",
        "battery.75percent",
        "capslock",
        "capslock.fill",
        "calendar",
        "cup.and.saucer.fill",
        "brain.head.profile",
        "arrow.down.circle.fill",
        "sparkles",
        "timer",
        "keyboard.fill",
        "lock.fill",
        "lock.open.fill",
        "checkmark",
        "bell.fill",
        "airpods",
        "airpodspro",
        "airpodsmax",
        "headphones",
        "laptopcomputer",
        "tv",
        "hifispeaker.fill",
        "music.note",
        "backward.fill",
        "forward.fill",
        "pause.fill",
        "play.fill",
        "house.fill",
        "quote.bubble.fill",
        "quote.bubble",
        "note.text",
        "chart.bar.fill",
        "camera.fill",
        "gearshape.fill",
        "cpu",
        "memorychip",
        "internaldrive",
        "wifi",
        "minus",
        "plus",
        "rectangle.topthird.inset.filled",
    };
    for (const char* name : used)
        EXPECT_NE(Symbols::glyph(QString::fromLatin1(name)), 0u) << name;
    // An unknown name yields 0, the same value the loop above treats as a missing symbol.
    EXPECT_EQ(Symbols::glyph(QStringLiteral("no.such.symbol")), 0u);
}

TEST(SymbolsTest, EverySymbolTheClosedNotchChoosesIsInTheTable) {
    // The accent stays fixed; only the peek changes between rounds.
    ClosedFacts facts;
    facts.accent = Theme::amber();
    const Peek peeks[]{
        // The list covers each peek kind the closed layout handles, with volumes spread over the
        // range and both values of each flag, so the symbol names chosen vary.
        Peek::volume(0, false),
        Peek::volume(0.3f, false),
        Peek::volume(0.6f, false),
        Peek::volume(0.9f, false),
        Peek::battery(50, true),
        Peek::battery(50, false),
        Peek::lowBattery(5),
        Peek::capsLock(true),
        Peek::capsLock(false),
        Peek::device(QStringLiteral("AirPods Max")),
        Peek::meeting(QStringLiteral("a"), QStringLiteral("b")),
        Peek::focus(true),
        Peek::focus(false),
        Peek::download(QStringLiteral("f")),
        Peek::updated(QStringLiteral("2")),
        Peek::timerDone(),
        Peek::keysBack(),
    };
    for (const Peek& peek : peeks) {
        facts.peek = peek;
        // Both slots are checked, and slots that show something other than a symbol are skipped.
        for (const Slot& slot : {leftSlot(facts), rightSlot(facts)}) {
            if (slot.kind == SlotKind::symbol) {
                EXPECT_NE(Symbols::glyph(slot.symbol), 0u) << slot.symbol.toStdString();
            }
        }
    }
}

} // namespace
