// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/menu/StatusMenuItems.h"
#include "core/state/Tab.h"
#include "platform/Scheduler.h"

#include <functional>
#include <optional>
#include <vector>

#include <QString>

class KeyboardLock;
class NotchState;
class StartAtLogin;
class TimerModel;

// What the status menu's rows do, and which rows it has right now. The tray
// icon that shows them is a view; everything it decides is here.
class MenuActions final {
public:
    static constexpr double pinSeconds = 4;

    struct Targets {
        NotchState& state;
        TimerModel& timer;
        KeyboardLock& keys;
    };

    MenuActions(Targets models, Scheduler& scheduler, StartAtLogin& startAtLogin);

    std::vector<StatusMenuItem> items() const;

    // Opens the notch on a tab and keeps it open for a few seconds even with
    // the pointer far away.
    void openPinned(Tab tab);
    void openHeld(Tab tab);
    void perform(const StatusMenuItem& item);

    // The updater's hooks, set once it exists: the version ready to install
    // and a manual check.
    std::function<std::optional<QString>()> readyVersion;
    std::function<void()> checkForUpdates;
    // Whether this copy updates itself; without the hook it does not.
    std::function<bool()> offersUpdates;
    // Ends the program; the application quits its event loop.
    std::function<void()> quit;

private:
    Targets m_models;
    Scheduler& m_scheduler;
    StartAtLogin& m_startAtLogin;
    TaskHandle m_unpin;
};
