// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DisplayInhibitor.h"

#include <optional>

#include <QDBusConnection>
#include <QObject>

// org.freedesktop.ScreenSaver.Inhibit on the session bus. The call is made
// without waiting, so a slow or missing screen saver never holds up the main
// thread (whose heartbeat keeps the keyboard-lock helper quiet).
class ScreenSaverInhibitor final : public QObject, public DisplayInhibitor {
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(QDBusConnection session, QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void hold(const QString& reason) override;
    void release() override;

private:
    void unInhibit(quint32 cookie);

    QDBusConnection m_session;
    bool m_wanted = false;
    bool m_pending = false;
    std::optional<quint32> m_cookie;
};
