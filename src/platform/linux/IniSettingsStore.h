#pragma once

#include "platform/SettingsStore.h"

#include <QSettings>

// The user's settings as an INI file, by default
// $XDG_CONFIG_HOME/tobrin/tobrin.conf. A file that cannot be parsed is moved
// aside (to "<name>.corrupt") rather than overwritten, so nothing the user had
// is lost; the program then starts from the registered defaults.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(const QString& path = defaultPath());

    static QString defaultPath();

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    QSettings m_settings;
};
