// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsWithDefaults.h"

#include "platform/SettingsStore.h"

namespace {

// Accepts a real bool, an integer (nonzero is true), or the words true/false, yes/no, 1/0 in any
// case and with surrounding spaces; anything else is unreadable. Example: the text " Yes " reads
// as true, the text "2" as nullopt, but a stored integer 2 as true.
std::optional<bool> readBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toLongLong() != 0;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Lists are refused even when they could be converted, so a list-valued key falls back to its
// default.
std::optional<QString> readString(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.canConvert<QString>() && value.typeId() != QMetaType::QStringList &&
        value.typeId() != QMetaType::QVariantList)
        return value.toString();
    return std::nullopt;
}

} // namespace

// Inserting replaces any earlier default for the same key.
void SettingsWithDefaults::registerDefaults(const QVariantMap& defaults) {
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        m_registered.insert(it.key(), it.value());
}

// A stored value that does not parse falls through to the registered default; a missing or
// unparsable default reads as false.
bool SettingsWithDefaults::boolValue(const QString& key) const {
    if (const auto stored = m_store.value(key)) {
        if (const auto parsed = readBool(*stored))
            return *parsed;
    }
    return readBool(m_registered.value(key)).value_or(false);
}

// Unlike boolValue, a key with no registered default gives nullopt rather than a fallback value.
std::optional<QString> SettingsWithDefaults::stringValue(const QString& key) const {
    if (const auto stored = m_store.value(key)) {
        if (const auto parsed = readString(*stored))
            return parsed;
    }
    const auto registered = m_registered.constFind(key);
    if (registered == m_registered.constEnd())
        return std::nullopt;
    return readString(*registered);
}

// Writes go straight to the store; the registered defaults are never changed.
void SettingsWithDefaults::setBool(const QString& key, bool value) {
    m_store.setValue(key, value);
}

void SettingsWithDefaults::setString(const QString& key, const QString& value) {
    m_store.setValue(key, value);
}
