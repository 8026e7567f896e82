// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>
#include <QVariantMap>

class SettingsStore;

// Typed reads and writes over a settings store, with a layer of registered
// defaults underneath: a key the user never changed, or whose stored value
// cannot be read as the asked type, reads as its registered default.
class SettingsWithDefaults final {
public:
    explicit SettingsWithDefaults(SettingsStore& store) : m_store(store) {}

    void registerDefaults(const QVariantMap& defaults);

    bool boolValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);

private:
    SettingsStore& m_store;
    QVariantMap m_registered;
};
