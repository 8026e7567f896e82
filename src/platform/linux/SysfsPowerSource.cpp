// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysfsPowerSource.h"

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <libudev.h>

namespace {

// One attribute file, trimmed; empty when missing or unreadable.
QByteArray attribute(const QString& folder, const char* name) {
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Attributes are one short line; anything longer is not one.
    return file.read(256).trimmed();
}

std::optional<double> number(const QString& folder, const char* name) {
    bool ok = false;
    // Only whole numbers parse, so text or a missing file gives nullopt, as does a negative value.
    const double value = attribute(folder, name).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// capacity is the driver's percentage; now and full are remaining and full charge in whatever unit
// the driver uses.
struct Battery {
    std::optional<double> capacity;
    std::optional<double> now;
    std::optional<double> full;
    bool charging = false;
};

// The remaining and full charge of one battery, in energy or in charge,
// whichever the driver gives.
void readCharge(const QString& folder, Battery& battery) {
    // The energy pair is tried first. The charge pair is used only when energy is missing or its
    // full value is 0. When neither pair works, now and full both stay unset.
    for (const auto& [now, full] :
         {std::pair{"energy_now", "energy_full"}, std::pair{"charge_now", "charge_full"}}) {
        const std::optional<double> remaining = number(folder, now);
        const std::optional<double> capacity = number(folder, full);
        if (remaining && capacity && *capacity > 0) {
            battery.now = remaining;
            battery.full = capacity;
            return;
        }
    }
}

} // namespace

SysfsPowerSource::SysfsPowerSource(QString root, Scheduler& scheduler, UdevEvents udevEvents, QObject* parent)
    : QObject(parent), m_root(std::move(root)), m_scheduler(scheduler), m_udevEvents(udevEvents) {}

SysfsPowerSource::~SysfsPowerSource() {
    // The notifier watches the monitor's descriptor, so it goes before the monitor is released.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

std::optional<BatteryReading> SysfsPowerSource::read(const QString& root) {
    const QDir folder(root);
    std::vector<Battery> batteries;
    bool mainsOnline = false;
    for (const QString& entry : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString supply = folder.filePath(entry);
        // Batteries of mice, keyboards and headsets say they power a device.
        if (attribute(supply, "scope") == "Device")
            continue;
        const QByteArray type = attribute(supply, "type");
        if (type == "Mains") {
            // Any mains adapter that is online is enough.
            mainsOnline = mainsOnline || attribute(supply, "online") == "1";
            continue;
        }
        // A missing "present" file reads as empty and so counts as present.
        if (type != "Battery" || attribute(supply, "present") == "0")
            continue;
        Battery battery;
        // A percentage above 100 is dropped, leaving only the charge figures for this battery.
        if (const std::optional<double> capacity = number(supply, "capacity"); capacity && *capacity <= 100)
            battery.capacity = capacity;
        readCharge(supply, battery);
        if (!battery.capacity && !battery.now)
            continue;
        battery.charging = attribute(supply, "status") == "Charging";
        batteries.push_back(battery);
    }
    if (batteries.empty())
        return std::nullopt;

    BatteryReading reading;
    reading.charging =
        std::any_of(batteries.begin(), batteries.end(), [](const Battery& b) { return b.charging; });
    // Charging needs a charger, even one the kernel does not list as mains.
    reading.pluggedIn = mainsOnline || reading.charging;
    const bool allMeasured =
        std::all_of(batteries.begin(), batteries.end(), [](const Battery& b) { return b.now.has_value(); });
    // Example: batteries at 30 of 50 and 40 of 50 give 70 of 100, so 70 %. A single battery
    // reporting 60 of 50 is clamped to 100 %.
    if (allMeasured) {
        // Several batteries count as one, weighted by what each holds. Worn
        // batteries can report more than their full charge.
        double now = 0;
        double full = 0;
        for (const Battery& battery : batteries) {
            now += *battery.now;
            // full is set whenever now is, since readCharge sets both together.
            full += *battery.full;
        }
        reading.current = std::min(now, full) / full * 100;
        reading.maximum = 100;
        return reading;
    }
    // At least one battery has no charge figures, so the plain mean of the percentages is used
    // instead. For example, 80 and 40 give 60. Batteries without a percentage are left out of the
    // mean.
    double sum = 0;
    int counted = 0;
    for (const Battery& battery : batteries) {
        if (battery.capacity) {
            sum += *battery.capacity;
            ++counted;
        }
    }
    if (counted == 0)
        return std::nullopt;
    reading.current = sum / counted;
    reading.maximum = 100;
    return reading;
}

void SysfsPowerSource::start() {
    // The monitor is set up only once. If any udev step fails, no notifier exists and changes are
    // seen only through the poll.
    if (m_udevEvents == UdevEvents::listen && !m_udev) {
        m_udev = udev_new();
        if (m_udev)
            m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (m_monitor &&
            udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "power_supply", nullptr) >= 0 &&
            udev_monitor_enable_receiving(m_monitor) >= 0) {
            m_notifier =
                std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
            connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { udevReadable(); });
        }
    }
    // true makes the first refresh call onChange even when there is no battery, so listeners
    // always get an initial answer.
    refresh(true);
}

void SysfsPowerSource::udevReadable() {
    // Every queued device is drained and discarded. Its contents do not matter, because the whole
    // tree is read again.
    while (udev_device* device = udev_monitor_receive_device(m_monitor))
        udev_device_unref(device);
    refresh(false);
}

void SysfsPowerSource::refresh(bool announce) {
    const std::optional<BatteryReading> reading = read(m_root);
    const bool changed = reading != m_reading;
    m_reading = reading;
    // The poll starts when a battery first appears and stops when none is left. The isPending
    // check keeps repeated refreshes from stacking polls.
    if (m_reading && !m_poll.isPending())
        m_poll = m_scheduler.every(pollInterval, [this] { refresh(false); });
    else if (!m_reading)
        m_poll.cancel();
    if ((announce || changed) && onChange)
        onChange();
}
