// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusMenuItems.h"

#include "core/keyboardlock/KeyboardLock.h"
#include "core/state/NotchState.h"
#include "core/timer/TimerModel.h"

namespace {

using Action = StatusMenuItem::Action;

// Each entry becomes one startTimer row, in this order, with the minutes kept in the row's tag.
constexpr int timerPresets[] = {5, 15, 25};

// Other fields keep their defaults: enabled, not checkable, tag 0.
StatusMenuItem item(Action action, const QString& title) {
    StatusMenuItem row;
    row.action = action;
    row.title = title;
    return row;
}

// The check mark shows the value passed in, read when the menu is built.
StatusMenuItem toggle(Action action, const QString& title, bool on) {
    StatusMenuItem row = item(action, title);
    row.checkable = true;
    row.checked = on;
    return row;
}

} // namespace

// Builds the rows in a fixed order from the facts. A default-built row ({}) is a separator,
// because its action defaults to separator.
std::vector<StatusMenuItem> statusMenuItems(const StatusMenuFacts& facts) {
    const NotchState& state = facts.state;
    std::vector<StatusMenuItem> rows;
    rows.push_back(item(Action::openFromMenu, QStringLiteral("Open Tobrin")));
    rows.push_back({});
    for (const int minutes : timerPresets) {
        StatusMenuItem row = item(Action::startTimer, QStringLiteral("Start a %1 minute timer").arg(minutes));
        row.tag = minutes;
        rows.push_back(row);
    }
    rows.push_back(item(Action::startFocus, QStringLiteral("Start a focus timer (25 + 5)")));
    // The cancel row shows while the timer runs, and also while it is paused with time left.
    if (facts.timer.isRunning() || facts.timer.pausedLeft())
        rows.push_back(item(Action::cancelTimer, QStringLiteral("Cancel the timer")));
    rows.push_back({});
    // Exactly one of the two keyboard rows appears, depending on the lock's current state.
    if (facts.keys.isLocked())
        rows.push_back(item(Action::unlockKeys, QStringLiteral("Unlock the keyboard")));
    else
        rows.push_back(item(Action::lockKeys, QStringLiteral("Lock the keyboard for 1 minute")));
    rows.push_back({});
    rows.push_back(toggle(Action::toggleHover, QStringLiteral("Open when I hover"), state.hoverOpens()));
    rows.push_back(
        toggle(Action::toggleMusic, QStringLiteral("Show music beside the notch"), state.showMusic()));
    // The lyrics-position toggle is offered only while lyrics are active.
    if (state.lyricsActive())
        rows.push_back(
            toggle(Action::toggleLyricsBelow, QStringLiteral("Lyrics under the notch"), state.lyricsBelow()));
    rows.push_back(toggle(Action::toggleLogin, QStringLiteral("Start when I log in"), facts.loginEnabled));
    rows.push_back({});
    // Both titles lead to checkUpdates. The title names the waiting version when there is one.
    if (facts.offersUpdates)
        rows.push_back(
            item(Action::checkUpdates, facts.readyVersion
                                           ? QStringLiteral("Install version %1 now").arg(*facts.readyVersion)
                                           : QStringLiteral("Check for updates")));
    rows.push_back(item(Action::openSettings, QStringLiteral("Settings\u2026")));
    rows.push_back(item(Action::quit, QStringLiteral("Quit Tobrin")));
    return rows;
}
