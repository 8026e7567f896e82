// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsTable.h"

namespace Settings {

// A flag yields its bool default; a text yields an owned QString copy of its default, or an
// invalid QVariant when it has none.
QVariant Definition::registeredDefault() const {
    switch (type) {
    case Type::flag:
        return flagDefault;
    case Type::text:
        if (!textDefault)
            return {};
        return QStringView(*textDefault).toString();
    }
    return {};
}

QVariantMap registeredDefaults() {
    QVariantMap defaults;
    for (const Definition& setting : table) {
        // Invalid values mark texts without a default, and they are left out of the map.
        if (const QVariant value = setting.registeredDefault(); value.isValid())
            defaults.insert(setting.keyName(), value);
    }
    return defaults;
}

} // namespace Settings
