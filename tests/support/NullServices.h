// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Models.h"
#include "platform/null/NullCalendarSource.h"
#include "platform/null/NullCamera.h"
#include "platform/null/NullMonitors.h"

// The services a test names for the models; every one it leaves out is the
// null service the loader picks where a platform lacks one.
struct ServiceChoices {
    Clock& clock;
    Scheduler& scheduler;
    SettingsStore& settings;
    const KeyboardLockServices* keyboardLock = nullptr;
    ProcessStarter* processes = nullptr;
    PlayerWindows* players = nullptr;
    std::optional<BridgeCommandLine> bridge = {};
    QString version = {};
    QUrl lyricsAddress = {};
    PowerSource* power = nullptr;
    SystemCounters* counters = nullptr;
    DownloadFolder* downloads = nullptr;
    CalendarSource* calendar = nullptr;
    Camera* camera = nullptr;
};

// Owns the null services; it must outlive the models made with them, so a test
// declares it before its models.
class NullServices final {
public:
    Services with(const ServiceChoices& choices) {
        return Services{.clock = choices.clock,
                        .scheduler = choices.scheduler,
                        .settings = choices.settings,
                        .power = choices.power ? *choices.power : m_power,
                        .counters = choices.counters ? *choices.counters : m_counters,
                        .downloads = choices.downloads ? *choices.downloads : m_downloads,
                        .calendar = choices.calendar ? *choices.calendar : m_calendar,
                        .camera = choices.camera ? *choices.camera : m_camera,
                        .keyboardLock = choices.keyboardLock,
                        .processes = choices.processes,
                        .players = choices.players,
                        .bridge = choices.bridge,
                        .version = choices.version,
                        .lyricsAddress = choices.lyricsAddress};
    }

private:
    NullPowerSource m_power;
    NullSystemCounters m_counters;
    NullDownloadFolder m_downloads;
    NullCalendarSource m_calendar;
    NullCamera m_camera;
};
