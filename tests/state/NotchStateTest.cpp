// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/NotchState.h"

#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh in-memory store and a manual scheduler, so no stored value or pending
// timer carries over from one test to the next.
struct NotchStateTest : ::testing::Test {
    MemorySettingsStore store;
    ManualScheduler scheduler;
};

TEST_F(NotchStateTest, FirstLaunchReadsRegisteredDefaults) {
    NotchState state(store, scheduler);
    EXPECT_TRUE(state.hoverOpens());
    EXPECT_TRUE(state.haptics());
    EXPECT_FALSE(state.rememberTab());
    EXPECT_TRUE(state.showMenuIcon());
    EXPECT_TRUE(state.showMusic());
    EXPECT_FALSE(state.lyricsOn());
    EXPECT_FALSE(state.lyricsBelow());
    EXPECT_TRUE(state.artColor());
    EXPECT_TRUE(state.showVolume());
    EXPECT_TRUE(state.showPower());
    EXPECT_TRUE(state.showDevices());
    EXPECT_TRUE(state.showCapsLock());
    EXPECT_TRUE(state.timerSound());
    EXPECT_EQ(state.accentName(), "Amber");
    EXPECT_TRUE(state.lockScreenMusic());
    EXPECT_TRUE(state.meetingAlerts());
    EXPECT_FALSE(state.downloadAlerts());
    EXPECT_TRUE(state.quietFullScreen());
    EXPECT_EQ(state.notchPlacement(), "belowPanel");
    EXPECT_EQ(state.notes(), "");
    EXPECT_FALSE(state.isOpen());
    EXPECT_EQ(state.tab(), Tab::home);
    EXPECT_EQ(state.notchSize(), QSizeF(185, 32));
    EXPECT_EQ(state.settingsPage(), "Notch");
    // Reading never writes.
    EXPECT_TRUE(store.values().isEmpty());
}

// A stored string is read as the setting's type. For rememberTab, "true" reads as true. For
// showMusic, "banana" is not a flag, so it falls back to its default of true. For notes, a list is
// not text, so it reads as the empty default rather than being joined.
TEST_F(NotchStateTest, StoredValuesWinAndUnreadableOnesFallBack) {
    store.values().insert("rememberTab", "true");
    store.values().insert("showMusic", "banana");
    store.values().insert("accentName", "Rose");
    store.values().insert("notes", QStringList{"not", "text"});
    NotchState state(store, scheduler);
    EXPECT_TRUE(state.rememberTab());
    EXPECT_TRUE(state.showMusic());
    EXPECT_EQ(state.accentName(), "Rose");
    EXPECT_EQ(state.notes(), "");
}

// The fake store counts writes. Two identical sets of showMusic record two writes but emit no
// signal, because true is already the default. Only the later move to false emits, and it emits
// once.
TEST_F(NotchStateTest, EverySetWritesItsKeyEvenWhenUnchanged) {
    NotchState state(store, scheduler);
    QSignalSpy spy(&state, &NotchState::showMusicChanged);
    state.setShowMusic(true);
    state.setShowMusic(true);
    EXPECT_EQ(store.writes("showMusic"), 2);
    EXPECT_EQ(spy.count(), 0);
    state.setShowMusic(false);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(store.values().value("showMusic"), QVariant(false));
    state.setNotes("milk");
    state.setAccentName("Sky");
    EXPECT_EQ(store.values().value("notes"), QVariant("milk"));
    EXPECT_EQ(store.values().value("accentName"), QVariant("Sky"));
}

// Only "topEdge" and "belowPanel" are accepted, both when read from the store and when set. An
// unknown stored value reads as the default at construction. An unknown value set later is
// ignored, leaving the earlier value in both the state and the store.
TEST_F(NotchStateTest, NotchPlacementTakesOnlyTheTwoPlacements) {
    store.values().insert("notchPlacement", "topEdge");
    EXPECT_EQ(NotchState(store, scheduler).notchPlacement(), "topEdge");
    store.values().insert("notchPlacement", "middle");
    EXPECT_EQ(NotchState(store, scheduler).notchPlacement(), "belowPanel")
        << "a damaged value reads as the default";

    NotchState state(store, scheduler);
    QSignalSpy spy(&state, &NotchState::notchPlacementChanged);
    state.setNotchPlacement("topEdge");
    state.setNotchPlacement("bottom");
    EXPECT_EQ(state.notchPlacement(), "topEdge");
    EXPECT_EQ(store.values().value("notchPlacement"), QVariant("topEdge"));
    // The single signal comes from "topEdge". Setting "bottom" was refused without signalling.
    EXPECT_EQ(spy.count(), 1);
}

// Calling open() with no tab keeps the current tab. Opening again while open emits no second
// isOpenChanged. Closing sends the tab home and the settings page back to "Notch", but only when
// the notch was actually open.
TEST_F(NotchStateTest, OpenAndClose) {
    NotchState state(store, scheduler);
    QSignalSpy opened(&state, &NotchState::isOpenChanged);

    state.setTab(Tab::notes);
    state.open();
    EXPECT_TRUE(state.isOpen());
    EXPECT_EQ(state.tab(), Tab::notes) << "open without a tab keeps the current one";

    state.open(Tab::lyrics);
    EXPECT_EQ(state.tab(), Tab::lyrics);
    EXPECT_EQ(opened.count(), 1) << "opening an open notch only switches the tab";

    state.setSettingsPage("About");
    state.close();
    EXPECT_FALSE(state.isOpen());
    EXPECT_EQ(state.tab(), Tab::home) << "without rememberTab the tab goes home";
    EXPECT_EQ(state.settingsPage(), "Notch");

    // The notch is already closed here, so close() does nothing and the page set just before
    // survives.
    state.setSettingsPage("About");
    state.close();
    EXPECT_EQ(state.settingsPage(), "About") << "closing a closed notch changes nothing";
}

// With rememberTab on, close keeps both the tab and the settings page. A later open() with no tab
// therefore returns to the same place.
TEST_F(NotchStateTest, RememberTabKeepsEveryTabAndTheSettingsPage) {
    NotchState state(store, scheduler);
    state.setRememberTab(true);
    state.open(Tab::stats);
    state.close();
    EXPECT_EQ(state.tab(), Tab::stats);
    state.open(Tab::settings);
    state.setSettingsPage("Look");
    state.close();
    state.open();
    EXPECT_EQ(state.tab(), Tab::settings);
    EXPECT_EQ(state.settingsPage(), "Look");
}

// The accent is looked up by exact, case-sensitive name. "mint" and the empty name both miss and
// get the same fallback color. White is the one case here whose alpha is below one.
TEST_F(NotchStateTest, AccentByExactName) {
    NotchState state(store, scheduler);
    const struct {
        QString name;
        QColor expected;
    } cases[] = {
        {"Mint", QColor::fromRgbF(0.45f, 0.92f, 0.72f)},
        {"mint", QColor::fromRgbF(1.0f, 0.71f, 0.33f)},
        {"", QColor::fromRgbF(1.0f, 0.71f, 0.33f)},
        {"White", QColor::fromRgbF(1, 1, 1, 0.92f)},
    };
    // One state is reused across all cases, so each setAccentName is also a change from the
    // previous case's name.
    for (const auto& c : cases) {
        state.setAccentName(c.name);
        EXPECT_EQ(state.accent(), c.expected) << c.name.toStdString();
    }
}

} // namespace
