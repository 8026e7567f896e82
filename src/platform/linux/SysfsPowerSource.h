// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PowerSource.h"
#include "platform/Scheduler.h"

#include <memory>

#include <QObject>
#include <QString>

class QSocketNotifier;
struct udev;
struct udev_monitor;

enum class UdevEvents { listen, ignore };

// The kernel's power-supply class: the system batteries (not those of mice
// and other devices) and the mains adapters. udev tells of plugging and
// status changes; the charge itself drifts without events, so it is read
// again every minute while there is a battery, and never on a machine without one.
class SysfsPowerSource final : public QObject, public PowerSource {
    Q_OBJECT

public:
    static constexpr double pollInterval = 60;

    SysfsPowerSource(QString root, Scheduler& scheduler, UdevEvents udevEvents, QObject* parent = nullptr);
    ~SysfsPowerSource() override;

    void start() override;
    std::optional<BatteryReading> battery() const override { return m_reading; }

    // One reading of a power-supply folder tree; nothing without a readable system battery.
    static std::optional<BatteryReading> read(const QString& root);

private:
    void refresh(bool announce);
    void udevReadable();

    QString m_root;
    Scheduler& m_scheduler;
    UdevEvents m_udevEvents;
    std::optional<BatteryReading> m_reading;
    TaskHandle m_poll;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
