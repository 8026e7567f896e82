// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuActions.h"

#include "core/keyboardlock/KeyboardLock.h"
#include "core/state/NotchState.h"
#include "core/timer/TimerModel.h"
#include "platform/StartAtLogin.h"

using Action = StatusMenuItem::Action;

// Keeps references to the models, the scheduler and the login setting, so all of them must outlive
// this object; the public hooks stay empty until the owner sets them.
MenuActions::MenuActions(Targets models, Scheduler& scheduler, StartAtLogin& startAtLogin)
    : m_models(models), m_scheduler(scheduler), m_startAtLogin(startAtLogin) {}

std::vector<StatusMenuItem> MenuActions::items() const {
    // Reads every fact again on each call, so the rows match the moment the menu is built. An
    // unset readyVersion hook counts as no waiting version, and an unset offersUpdates hook counts
    // as false, which drops the update row.
    return statusMenuItems({.state = m_models.state,
                            .timer = m_models.timer,
                            .keys = m_models.keys,
                            .loginEnabled = m_startAtLogin.isEnabled(),
                            .readyVersion = readyVersion ? readyVersion() : std::nullopt,
                            .offersUpdates = offersUpdates && offersUpdates()});
}

void MenuActions::openPinned(Tab tab) {
    NotchState& state = m_models.state;
    state.setPinned(true);
    state.open(tab);
    // After pinSeconds (4 s) the scheduled task clears the pin. The handle is kept in m_unpin so
    // the task ends with this object.
    state.setTab(tab);
    // The handle cancels the task when this object goes, so the capture cannot dangle.
    m_unpin = m_scheduler.after(pinSeconds, [&state] { state.setPinned(false); });
}

void MenuActions::openHeld(Tab tab) {
    // Like a shortcut's open: the card waits for the user, however long the
    // menu took to close, until Escape, a click elsewhere or the pointer
    // leaving it after having come onto it.
    NotchState& state = m_models.state;
    state.open(tab);
    state.setTab(tab);
    state.setHeldOpen(true);
}

// Acts on row.action alone. The toggles flip the model's current value rather than trusting
// row.checked, so a row built earlier still flips what is there now.
void MenuActions::perform(const StatusMenuItem& row) {
    NotchState& state = m_models.state;
    switch (row.action) {
    case Action::separator:
        return;
    case Action::openFromMenu:
        openHeld(Tab::home);
        return;
    case Action::startTimer:
        // The tag holds the preset's minutes and is multiplied by 60 for the timer: the 25 row
        // starts 1500.0.
        m_models.timer.start(row.tag * 60.0);
        return;
    case Action::startFocus:
        m_models.timer.startFocus(TimerModel::workLength);
        return;
    case Action::cancelTimer:
        m_models.timer.cancel();
        return;
    case Action::lockKeys:
        // Opens the clean tab pinned for 4 s, then locks with 60, which matches the row's "1
        // minute" title.
        openPinned(Tab::clean);
        m_models.keys.lock(60);
        return;
    case Action::unlockKeys:
        m_models.keys.unlock();
        return;
    case Action::toggleHover:
        state.setHoverOpens(!state.hoverOpens());
        return;
    case Action::toggleMusic:
        state.setShowMusic(!state.showMusic());
        return;
    case Action::toggleLyricsBelow:
        state.setLyricsBelow(!state.lyricsBelow());
        return;
    case Action::toggleLogin:
        m_startAtLogin.set(!m_startAtLogin.isEnabled());
        return;
    case Action::checkUpdates:
        // The check runs only if the updater hook is set, but the About page of settings opens
        // either way. The tab is opened before the page is chosen.
        if (checkForUpdates)
            checkForUpdates();
        openHeld(Tab::settings);
        state.setSettingsPage(QStringLiteral("About"));
        return;
    case Action::openSettings:
        openHeld(Tab::settings);
        return;
    case Action::quit:
        // With no quit hook set, the Quit row does nothing.
        if (quit)
            quit();
        return;
    }
}
