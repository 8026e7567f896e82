// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonitorWiring.h"

#include "core/monitors/BatteryMonitor.h"
#include "core/monitors/DownloadsWatcher.h"
#include "core/monitors/VolumeMonitor.h"
#include "core/state/NotchState.h"

#include <QMetaObject>
#include <QObject>

namespace MonitorWiring {

// NotchState is captured by reference, so it must outlive the volume monitor or the monitor must
// stop calling these handlers first.
void wireVolume(NotchState& state, VolumeMonitor& volume) {
    volume.onChange = [&state](float level, bool muted) {
        if (state.showVolume())
            state.showPeek(Peek::volume(level, muted));
    };
    volume.onDevice = [&state](const QString& name) {
        if (state.showDevices())
            state.showPeek(Peek::device(name));
    };
}

void wireBattery(NotchState& state, BatteryMonitor& battery) {
    // Percent and plug state are read from the monitor when the event arrives, so the peek shows
    // the values current at that moment, not ones passed with the event.
    battery.onPlugChange = [&state, &battery] {
        if (state.showPower())
            state.showPeek(Peek::battery(battery.percent(), battery.pluggedIn()));
    };
    battery.onLow = [&state, &battery] {
        if (state.showPower())
            state.showPeek(Peek::lowBattery(battery.percent()));
    };
}

QString downloadsNote(const QString& folder) {
    return QStringLiteral("Tobrin can't see Downloads. Make sure %1 exists and that you can open it.")
        .arg(folder);
}

void wireDownloads(NotchState& state, DownloadsWatcher& downloads, QObject* context) {
    // No setting is checked here, because the watcher only runs while downloadAlerts is on.
    downloads.onNewFile = [&state](const QString& name) { state.showPeek(Peek::download(name)); };
    // Turning alerts off stops the watcher and clears any note. Turning them on starts it and sets
    // the note only if the folder is denied, so a note left from a denied folder clears once it
    // becomes readable.
    const auto follow = [&state, &downloads](bool on) {
        if (!on) {
            downloads.stop();
            state.setDownloadsNote(QString());
            return;
        }
        downloads.start();
        state.setDownloadsNote(downloads.denied() ? downloadsNote(downloads.folderPath()) : QString());
    };
    // With `context` as the receiver, `follow` runs on a later event-loop pass in context's
    // thread, and the connection ends when `context` is destroyed.
    QObject::connect(&state, &NotchState::downloadAlertsChanged, context, follow, Qt::QueuedConnection);
    // The value at launch counts too, delivered like a change on a later turn of the event loop.
    QMetaObject::invokeMethod(
        context, [&state, follow] { follow(state.downloadAlerts()); }, Qt::QueuedConnection);
}

void SavedVolume::save() {
    // This overwrites any earlier saved level, so a second save before a restore loses the first.
    m_saved = m_volume.current();
}

void SavedVolume::restore() {
    if (m_saved)
        m_volume.restore(m_saved->volume, m_saved->muted);
    // Reset even when nothing was saved, so a second restore without a new save does nothing.
    m_saved.reset();
}

} // namespace MonitorWiring
