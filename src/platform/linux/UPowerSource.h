// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PowerSource.h"

#include <memory>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QDBusServiceWatcher;

// The battery as the desktop shows it: UPower's display device (its charge
// and state) and UPower's own OnBattery, kept up to date by their
// PropertiesChanged signals. Only the owner of UPower's name is listened to.
// When UPower does not answer at start, the fallback source takes over for
// the life of the process.
class UPowerSource final : public QObject, public PowerSource {
    Q_OBJECT

public:
    UPowerSource(QDBusConnection system, std::unique_ptr<PowerSource> fallback, QObject* parent = nullptr);
    ~UPowerSource() override;

    void start() override;
    std::optional<BatteryReading> battery() const override;

    // Whether the readings come from UPower (false before its first answer
    // and after falling back).
    bool usesUPower() const { return m_usingUPower; }

    // One reading from UPower's properties; nothing when they describe no
    // present battery with a charge.
    static std::optional<BatteryReading> reading(const QVariantMap& device, const QVariantMap& manager);

private slots:
    void devicePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                 const QStringList& invalidated);
    void managerPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);

private:
    void fetch();
    void fallBack();
    void announce();

    QDBusConnection m_system;
    std::unique_ptr<PowerSource> m_fallback;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    QVariantMap m_device;
    QVariantMap m_manager;
    bool m_started = false;
    bool m_usingUPower = false;
    bool m_fellBack = false;
    // Each fetch asks for both objects; only the answers of the latest one count.
    int m_fetch = 0;
    int m_answers = 0;
    bool m_fetchFailed = false;
};
