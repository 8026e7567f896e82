// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>
#include <QVariant>

// A persistent key-value store for the user's settings. Values come back as
// they were stored (or as text, for file-backed stores); interpreting them and
// falling back to registered defaults is the caller's business.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
};
