// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/menu/MenuActions.h"

#include "NullServices.h"
#include "core/Models.h"
#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/FakeStartAtLogin.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace {

using Action = StatusMenuItem::Action;

// The fixture also derives from FakeKeyboardLockPlatform, which supplies the `services` member
// handed to Models as the keyboard lock. Base classes are built before members, so `services`
// already exists when `models` is initialised.
class MenuActionsTest : public ::testing::Test, public FakeKeyboardLockPlatform {
protected:
    // The callbacks read the fixture's own fields through `this`, so a test changes `quits` or
    // `updatable` later and the menu sees the new values without being rebuilt.
    MenuActionsTest() {
        menu.quit = [this] { ++quits; };
        menu.offersUpdates = [this] { return updatable; };
    }

    // Sets the fake login state and the ready update version, then builds the rows, so every call
    // describes the current models. Note that each call resets `startAtLogin.enabled`, to false
    // unless `login` is passed.
    std::vector<StatusMenuItem> items(bool login = false, std::optional<QString> ready = std::nullopt) {
        startAtLogin.enabled = login;
        menu.readyVersion = [ready] { return ready; };
        return menu.items();
    }

    // Returns the first row with that action, or nullptr when the menu has none. The pointer
    // points into `rows`, so callers passing a temporary `items()` dereference it within the same
    // expression.
    static const StatusMenuItem* find(const std::vector<StatusMenuItem>& rows, Action action) {
        for (const StatusMenuItem& row : rows) {
            if (row.action == action)
                return &row;
        }
        return nullptr;
    }

    // One ManualScheduler serves as both clock and scheduler, so `time.advance` moves both
    // together.
    ManualScheduler time;
    MemorySettingsStore settings;
    NullServices nulls;
    // Members are built in declaration order: time, settings and the null services must exist
    // before Models, and Models and startAtLogin before the menu that refers to them.
    Models models{
        nulls.with({.clock = time, .scheduler = time, .settings = settings, .keyboardLock = &services})};
    FakeStartAtLogin startAtLogin;
    MenuActions menu{{models.state, models.timer, models.keys}, time, startAtLogin};
    int quits = 0;
    bool updatable = true;
};

TEST_F(MenuActionsTest, DefaultMenuHasEveryRowInOrder) {
    const std::vector<std::pair<Action, QString>> expected{
        {Action::openFromMenu, "Open Tobrin"},
        {Action::separator, ""},
        {Action::startTimer, "Start a 5 minute timer"},
        {Action::startTimer, "Start a 15 minute timer"},
        {Action::startTimer, "Start a 25 minute timer"},
        {Action::startFocus, "Start a focus timer (25 + 5)"},
        {Action::separator, ""},
        {Action::lockKeys, "Lock the keyboard for 1 minute"},
        {Action::separator, ""},
        {Action::toggleHover, "Open when I hover"},
        {Action::toggleMusic, "Show music beside the notch"},
        {Action::toggleLogin, "Start when I log in"},
        {Action::separator, ""},
        {Action::checkUpdates, "Check for updates"},
        {Action::openSettings, QStringLiteral("Settings\u2026")},
        {Action::quit, "Quit Tobrin"},
    };
    const auto rows = items();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].action, expected[i].first);
        EXPECT_EQ(rows[i].title, expected[i].second);
        EXPECT_TRUE(rows[i].enabled);
    }
    // The tag carries the minutes of each start-timer row (rows 2 to 4 in the table above).
    EXPECT_EQ(rows[2].tag, 5);
    EXPECT_EQ(rows[3].tag, 15);
    EXPECT_EQ(rows[4].tag, 25);
    // Defaults: hover opens and music shows; not started at login.
    EXPECT_TRUE(find(rows, Action::toggleHover)->checked);
    EXPECT_TRUE(find(rows, Action::toggleMusic)->checked);
    EXPECT_FALSE(find(rows, Action::toggleLogin)->checked);
}

TEST_F(MenuActionsTest, RowsFollowTheState) {
    // The cancel row appears only while a countdown exists, running or paused.
    EXPECT_EQ(find(items(), Action::cancelTimer), nullptr);
    models.timer.start(300);
    EXPECT_NE(find(items(), Action::cancelTimer), nullptr);
    models.timer.pause();
    EXPECT_NE(find(items(), Action::cancelTimer), nullptr) << "a paused countdown can be cancelled";
    models.timer.cancel();
    EXPECT_EQ(find(items(), Action::cancelTimer), nullptr);

    // While the keys are locked, the lock row is replaced by an unlock row.
    models.keys.lock(60);
    EXPECT_EQ(find(items(), Action::lockKeys), nullptr);
    EXPECT_EQ(find(items(), Action::unlockKeys)->title, "Unlock the keyboard");
    models.keys.unlock();

    // The lyrics-below row appears only once lyrics are on, and its tick follows the lyrics-below
    // setting.
    EXPECT_EQ(find(items(), Action::toggleLyricsBelow), nullptr) << "lyrics are off by default";
    models.state.setLyricsOn(true);
    EXPECT_FALSE(find(items(), Action::toggleLyricsBelow)->checked);
    models.state.setLyricsBelow(true);
    EXPECT_TRUE(find(items(), Action::toggleLyricsBelow)->checked);

    models.state.setHoverOpens(false);
    models.state.setShowMusic(false);
    EXPECT_FALSE(find(items(), Action::toggleHover)->checked);
    EXPECT_FALSE(find(items(), Action::toggleMusic)->checked);
    EXPECT_TRUE(find(items(true), Action::toggleLogin)->checked);

    // A ready update turns the check row into an install row that names the version.
    EXPECT_EQ(find(items(false, QStringLiteral("2.3")), Action::checkUpdates)->title,
              "Install version 2.3 now");
}

TEST_F(MenuActionsTest, CopiesThatDoNotUpdateThemselvesHaveNoUpdateRow) {
    updatable = false;
    const auto rows = items(false, QStringLiteral("2.3"));
    EXPECT_EQ(find(rows, Action::checkUpdates), nullptr);
    // Without the update row, the last three rows are a separator, Settings and Quit, so no two
    // separators end up next to each other.
    EXPECT_EQ(rows.at(rows.size() - 3).action, Action::separator);
    EXPECT_NE(find(rows, Action::openSettings), nullptr);

    // A missing callback counts as no updates, just as a false answer does.
    menu.offersUpdates = nullptr;
    EXPECT_EQ(find(items(), Action::checkUpdates), nullptr);
}

TEST_F(MenuActionsTest, ActionsActOnTheModels) {
    const auto rows = items();
    // 15 minutes gives a total of 15 × 60 = 900 seconds.
    menu.perform(rows[3]); // 15 minutes
    EXPECT_TRUE(models.timer.isRunning());
    EXPECT_EQ(models.timer.total(), 900);
    // The rows are rebuilt here, because the cancel row did not exist when `rows` was taken.
    menu.perform(*find(items(), Action::cancelTimer));
    EXPECT_FALSE(models.timer.isRunning());
    // A focus timer starts round 1 with 25 × 60 = 1500 seconds. Rows from the earlier list still
    // work, because `perform` acts on the row's action.
    menu.perform(*find(rows, Action::startFocus));
    EXPECT_EQ(models.timer.focusRound(), 1);
    EXPECT_EQ(models.timer.total(), 1500);

    menu.perform(*find(rows, Action::toggleHover));
    EXPECT_FALSE(models.state.hoverOpens());
    // Each toggle also writes its new value to settings under the names checked here.
    EXPECT_EQ(settings.values().value("hoverOpens"), false);
    menu.perform(*find(rows, Action::toggleMusic));
    EXPECT_EQ(settings.values().value("showMusic"), false);
    menu.perform(*find(rows, Action::quit));
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuActionsTest, OpeningFromTheMenuHoldsTheCardOpen) {
    for (const Action action : {Action::openFromMenu, Action::openSettings}) {
        // The card is closed first, so each pass proves that this action opens it.
        models.state.close();
        menu.perform(*find(items(), action));
        EXPECT_TRUE(models.state.isOpen());
        EXPECT_EQ(models.state.tab(), action == Action::openSettings ? Tab::settings : Tab::home);
        // A minute later the card is still held open.
        time.advance(60);
        EXPECT_TRUE(models.state.heldOpen()) << "held until the user closes it";
    }

    // Checking for updates opens the Settings tab at its About page.
    menu.perform(*find(items(), Action::checkUpdates));
    EXPECT_EQ(models.state.tab(), Tab::settings);
    EXPECT_EQ(models.state.settingsPage(), "About");
}

TEST_F(MenuActionsTest, LockFromTheMenuOpensTheCleanTabAndLocksForAMinute) {
    menu.perform(*find(items(), Action::lockKeys));
    EXPECT_TRUE(models.keys.isLocked());
    // The menu lock always lasts 60 seconds.
    EXPECT_EQ(models.keys.total(), 60);
    EXPECT_EQ(models.state.tab(), Tab::clean);
    EXPECT_TRUE(models.live().locked);
    menu.perform(*find(items(), Action::unlockKeys));
    EXPECT_FALSE(models.keys.isLocked());
    EXPECT_FALSE(models.live().locked);
}

TEST_F(MenuActionsTest, StartAtLoginRowFlipsStartAtLogin) {
    menu.perform(*find(items(), Action::toggleLogin));
    EXPECT_TRUE(startAtLogin.isEnabled());
    // `menu.items()` is called directly here, because the `items()` helper would reset the fake
    // login state to off.
    EXPECT_TRUE(find(menu.items(), Action::toggleLogin)->checked);
    menu.perform(*find(menu.items(), Action::toggleLogin));
    EXPECT_FALSE(startAtLogin.isEnabled());
}

} // namespace
