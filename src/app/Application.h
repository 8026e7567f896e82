// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/launch/MonitorWiring.h"
#include "platform/Scheduler.h"

#include <memory>

#include <QObject>

class ControlService;
class LockScreenPill;
class MenuActions;
class Models;
class NotchControl;
class NotchShell;
class StatusMenu;
class VolumeMonitor;
class Updater;
struct PlatformServices;

// The running program: owns the models, builds the panel and the tray icon
// on the platform's services, wires the models' callbacks and starts the
// long-running models.
class Application final : public QObject {
    Q_OBJECT

public:
    explicit Application(PlatformServices& platform, QObject* parent = nullptr);
    ~Application() override;

    void start();
    // The event loop is ending: the bridge is asked to end for good and the camera goes off.
    void shutDown();

    Models& models() { return *m_models; }

private:
    PlatformServices& m_platform;
    std::unique_ptr<Models> m_models;
    // Owned here rather than by the models, as the volume is the shell's concern.
    std::unique_ptr<VolumeMonitor> m_volume;
    // Kept across a keyboard lock.
    std::unique_ptr<MonitorWiring::SavedVolume> m_savedVolume;
    // Before the shell, whose settings tab shows it, so that it outlives the tab.
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<NotchShell> m_shell;
    std::unique_ptr<MenuActions> m_menuActions;
    std::unique_ptr<StatusMenu> m_statusMenu;
    TaskHandle m_updatedPeek;
    TaskHandle m_pointerHint;
    std::unique_ptr<NotchControl> m_control;
    std::unique_ptr<ControlService> m_controlService;
    std::unique_ptr<LockScreenPill> m_lockPill;
};
