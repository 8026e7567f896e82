// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SettingsStore.h"

#include <QSettings>

// The user's settings as an INI file, by default
// $XDG_CONFIG_HOME/tobrin/tobrin.conf. Whatever cannot be read falls back to
// the registered defaults; a damaged file is copied to "<name>.corrupt" before
// anything is written over it.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(const QString& path = defaultPath());

    static QString defaultPath();

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    QSettings m_settings;
    bool m_writeFailing = false;
};
