// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QString>

class KeyboardLock;
class NotchState;
class TimerModel;

// One row of the status menu; a row without an action is a separator.
struct StatusMenuItem {
    enum class Action {
        separator,
        openFromMenu,
        startTimer,
        startFocus,
        cancelTimer,
        lockKeys,
        unlockKeys,
        toggleHover,
        toggleMusic,
        toggleLyricsBelow,
        toggleLogin,
        checkUpdates,
        openSettings,
        quit,
    };

    Action action = Action::separator;
    QString title;
    int tag = 0; // minutes, for the timer rows
    bool checkable = false;
    bool checked = false;
    bool enabled = true;

    friend bool operator==(const StatusMenuItem&, const StatusMenuItem&) = default;
};

// What the rows depend on: the models, whether the program starts at login,
// and the update waiting to be installed, if any.
struct StatusMenuFacts {
    const NotchState& state;
    const TimerModel& timer;
    const KeyboardLock& keys;
    bool loginEnabled = false;
    std::optional<QString> readyVersion;
    // Copies the package manager updates have no update row.
    bool offersUpdates = true;
};

// The rows the menu has right now.
std::vector<StatusMenuItem> statusMenuItems(const StatusMenuFacts& facts);
