// SPDX-License-Identifier: GPL-3.0-or-later
#include "UPowerSource.h"

#include <cmath>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString managerPath = QStringLiteral("/org/freedesktop/UPower");
const QString devicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString managerInterface = QStringLiteral("org.freedesktop.UPower");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// UPower's device types and states, from its D-Bus interface.
constexpr uint typeBattery = 2;
constexpr uint stateCharging = 1;

// A start that waits longer than this for UPower is better served by sysfs.
constexpr int answerTimeout = 5000;

// Changed values overwrite the stored ones and invalidated names are removed. Callers fetch again
// when anything was invalidated, because those values were not sent.
void merge(QVariantMap& properties, const QVariantMap& changed, const QStringList& invalidated) {
    for (auto value = changed.constBegin(); value != changed.constEnd(); ++value)
        properties.insert(value.key(), value.value());
    for (const QString& name : invalidated)
        properties.remove(name);
}

} // namespace

UPowerSource::UPowerSource(QDBusConnection system, std::unique_ptr<PowerSource> fallback, QObject* parent)
    : QObject(parent), m_system(std::move(system)), m_fallback(std::move(fallback)) {}

UPowerSource::~UPowerSource() = default;

std::optional<BatteryReading> UPowerSource::reading(const QVariantMap& device, const QVariantMap& manager) {
    bool ok = false;
    // A missing Type gives ok false, which rejects the device as well.
    if (device.value(QStringLiteral("Type")).toUInt(&ok) != typeBattery || !ok)
        return std::nullopt;
    if (!device.value(QStringLiteral("IsPresent")).toBool())
        return std::nullopt;
    const QVariant percentage = device.value(QStringLiteral("Percentage"));
    const double percent = percentage.toDouble(&ok);
    // Without a charge there is nothing to show; a made-up 0 % would raise a low-battery alert.
    if (!percentage.isValid() || !ok || !std::isfinite(percent) || percent < 0)
        return std::nullopt;
    BatteryReading result;
    // UPower percentages above 100 are clamped, so the reading never exceeds its maximum.
    result.current = std::min(percent, 100.0);
    result.maximum = 100;
    result.charging = device.value(QStringLiteral("State")).toUInt() == stateCharging;
    const QVariant onBattery = manager.value(QStringLiteral("OnBattery"));
    // A missing OnBattery counts as not plugged in.
    result.pluggedIn = onBattery.isValid() && !onBattery.toBool();
    return result;
}

void UPowerSource::start() {
    // Only the first start() does anything; later calls return at once.
    if (m_started)
        return;
    m_started = true;
    // With no system bus the fallback takes over at once and UPower is never tried.
    if (!m_system.isConnected()) {
        fallBack();
        return;
    }
    // Signals count only from the name's current owner.
    m_system.connect(service, devicePath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(devicePropertiesChanged(QString, QVariantMap, QStringList)));
    m_system.connect(service, managerPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(managerPropertiesChanged(QString, QVariantMap, QStringList)));
    fetch();
}

void UPowerSource::fetch() {
    // A new generation makes the answers of any earlier fetch still in flight return without
    // effect. It also resets the count of answers and the failure flag.
    const int generation = ++m_fetch;
    m_answers = 0;
    m_fetchFailed = false;
    const auto ask = [this, generation](const QString& path, const QString& interface, QVariantMap& into) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("GetAll"));
        call << interface;
        auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call, answerTimeout), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, generation, &into](QDBusPendingCallWatcher* done) {
                    done->deleteLater();
                    if (generation != m_fetch)
                        return;
                    const QDBusPendingReply<QVariantMap> reply = *done;
                    if (reply.isValid())
                        into = reply.value();
                    else
                        m_fetchFailed = true;
                    // Nothing is decided until both GetAll answers of this generation are in.
                    if (++m_answers < 2)
                        return;
                    // A failure before UPower ever answered means falling back. Once UPower is in
                    // use, a failed refetch keeps it and leaves the failed map as it was.
                    if (m_fetchFailed && !m_usingUPower) {
                        fallBack();
                        return;
                    }
                    m_usingUPower = true;
                    if (!m_watcher) {
                        // A restarted UPower is asked again; a vanished one leaves the last figures.
                        m_watcher = std::make_unique<QDBusServiceWatcher>(
                            service, m_system, QDBusServiceWatcher::WatchForRegistration);
                        connect(m_watcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
                                [this] { fetch(); });
                    }
                    announce();
                });
    };
    ask(devicePath, deviceInterface, m_device);
    ask(managerPath, managerInterface, m_manager);
}

void UPowerSource::fallBack() {
    // Falling back is one-way; m_fellBack is never cleared.
    if (m_fellBack)
        return;
    m_fellBack = true;
    m_usingUPower = false;
    // From here on UPower's property changes no longer reach this object.
    m_system.disconnect(service, devicePath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                        SLOT(devicePropertiesChanged(QString, QVariantMap, QStringList)));
    m_system.disconnect(service, managerPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                        SLOT(managerPropertiesChanged(QString, QVariantMap, QStringList)));
    // With no fallback, listeners are still told, so they can learn that battery() now gives
    // nothing.
    if (!m_fallback) {
        announce();
        return;
    }
    // The fallback's changes are passed on as this source's own.
    m_fallback->onChange = [this] { announce(); };
    m_fallback->start();
}

void UPowerSource::announce() {
    if (onChange)
        onChange();
}

std::optional<BatteryReading> UPowerSource::battery() const {
    if (m_fellBack)
        return m_fallback ? m_fallback->battery() : std::nullopt;
    if (!m_usingUPower)
        return std::nullopt;
    return reading(m_device, m_manager);
}

void UPowerSource::devicePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    if (!m_usingUPower || interface != deviceInterface)
        return;
    merge(m_device, changed, invalidated);
    // Invalidated names carry no values, so both objects are fetched again, and that fetch
    // announces when it completes.
    if (!invalidated.isEmpty()) {
        fetch();
        return;
    }
    announce();
}

void UPowerSource::managerPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList& invalidated) {
    if (!m_usingUPower || interface != managerInterface)
        return;
    merge(m_manager, changed, invalidated);
    if (!invalidated.isEmpty()) {
        fetch();
        return;
    }
    announce();
}
