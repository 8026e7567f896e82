// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyMonitor.h"

#include <QObject>

// An application-wide event filter: sees every key event of every window of
// ours before the window does.
class QtKeyMonitor final : public QObject, public KeyMonitor {
    Q_OBJECT

public:
    using QObject::QObject;
    ~QtKeyMonitor() override;

    void install(Handler handler) override;
    void remove() override;

    // Keys that only change what other keys do. Caps Lock is not one of them
    // here: under the keyboard lock its press is counted like any other key.
    static bool isModifierKey(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
    bool m_installed = false;
};
