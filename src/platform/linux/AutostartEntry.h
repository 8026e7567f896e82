#pragma once

#include "platform/StartAtLogin.h"

#include <optional>

#include <QString>

// Start at login through the desktop's autostart folder: the program starts
// with the session exactly when $XDG_CONFIG_HOME/autostart/<identifier>.desktop
// exists and is not marked Hidden=true. Nothing about it is stored anywhere
// else; the status is read from the file every time.
class AutostartEntry final : public StartAtLogin {
public:
    AutostartEntry(QString identifier, QString executable);

    QString entryPath() const;
    bool isEnabled() const override;
    // Failures are logged ("start-at-login change failed: …") and not retried;
    // callers re-read the status afterwards.
    void set(bool on) override;

    // The Exec value that starts this executable, or nothing when the path
    // cannot be written in a desktop entry (control characters).
    static std::optional<QString> execValue(const QString& executable);
    static bool isHidden(const QByteArray& desktopEntry);

private:
    std::optional<QString> failure(bool on) const;

    QString m_identifier;
    QString m_executable;
};
