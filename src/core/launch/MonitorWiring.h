// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioOutput.h"

#include <optional>

#include <QString>

class BatteryMonitor;
class DownloadsWatcher;
class NotchState;
class QObject;
class VolumeMonitor;

// The launch's connections from the system monitors to the peeks. Each
// setting is read when the event comes, so turning it off silences the next
// event at once.
namespace MonitorWiring {

// Volume and mute changes, and a new output device.
void wireVolume(NotchState& state, VolumeMonitor& volume);
// The charger coming or going, and a low charge.
void wireBattery(NotchState& state, BatteryMonitor& battery);
// Finished downloads become peeks; the watcher runs only while
// `downloadAlerts` is on, from its value at launch onwards, and
// `downloadsNote` says when the folder cannot be watched.
void wireDownloads(NotchState& state, DownloadsWatcher& downloads, QObject* context);

// The sentence for a download folder that cannot be read.
QString downloadsNote(const QString& folder);

// The volume and mute state kept across a keyboard lock: saved when the
// keyboard is locked, put back when it is unlocked.
class SavedVolume final {
public:
    explicit SavedVolume(VolumeMonitor& volume) : m_volume(volume) {}

    void save();
    void restore();
    const std::optional<AudioLevel>& saved() const { return m_saved; }

private:
    VolumeMonitor& m_volume;
    std::optional<AudioLevel> m_saved;
};

} // namespace MonitorWiring
