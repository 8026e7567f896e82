// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SettingsStore.h"

#include <QHash>

class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<QVariant> value(const QString& key) const override {
        const auto found = m_values.constFind(key);
        if (found == m_values.constEnd())
            return std::nullopt;
        // A key set to an invalid QVariant still reads as present, since only a missing key gives
        // nullopt.
        return *found;
    }
    void setValue(const QString& key, const QVariant& value) override {
        m_values.insert(key, value);
        // Every call counts, even one that rewrites the same value; writes() gives 0 for keys
        // never set.
        ++m_writes[key];
    }

    int writes(const QString& key) const { return m_writes.value(key); }
    QHash<QString, QVariant>& values() { return m_values; }

private:
    QHash<QString, QVariant> m_values;
    QHash<QString, int> m_writes;
};
