// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StartAtLogin.h"

#include <optional>

#include <QString>

// Start at login through the desktop's autostart folder: the program starts
// with the session exactly when $XDG_CONFIG_HOME/autostart/<identifier>.desktop
// exists and is neither marked Hidden=true nor switched off by GNOME's
// X-GNOME-Autostart-enabled=false. Nothing about it is stored anywhere else;
// the status is read from the file every time.
class AutostartEntry final : public StartAtLogin {
public:
    AutostartEntry(QString identifier, QString executable);

    QString entryPath() const;
    bool isEnabled() const override;
    // Failures are logged ("start-at-login change failed: …") and not retried;
    // callers re-read the status afterwards.
    void set(bool on) override;

    // The Exec value that starts this executable: its bare name when the
    // search path finds this very program under that name, so the entry
    // survives the package moving or updating it; otherwise its full path.
    // Nothing when the path cannot be written in a desktop entry.
    static std::optional<QString> execFor(const QString& executable);
    // The full path, quoted for an Exec value; nothing for control characters.
    static std::optional<QString> execValue(const QString& executable);
    // The TryExec value beside an Exec value: once the program is gone (the package
    // removed, the bundle deleted) the desktop skips the entry instead of failing to
    // start it at every login.
    static QString tryExecFor(const QString& executable, const QString& exec);
    static bool isSwitchedOff(const QByteArray& desktopEntry);

private:
    std::optional<QString> failure(bool on) const;

    QString m_identifier;
    QString m_executable;
};
