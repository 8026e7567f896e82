// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/control/NotchControl.h"

#include <functional>

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

// The scriptable interface on the session bus (dbus/com.tobrin.notch.Control.xml):
// the generated adaptor calls these slots and reads these properties; every
// decision is NotchControl's, this class only turns its errors into D-Bus
// errors and its status changes into PropertiesChanged.
class Clock;
class CalendarSource;

class ControlService final : public QObject, protected QDBusContext {
    Q_OBJECT
    // D-Bus names, as the interface spells them.
    Q_PROPERTY(bool IsOpen READ isOpen)
    Q_PROPERTY(QString Tab READ tab)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Artist READ artist)
    Q_PROPERTY(bool Playing READ playing)
    Q_PROPERTY(QString TimerState READ timerState)
    Q_PROPERTY(double TimerRemaining READ timerRemaining)
    Q_PROPERTY(QString FocusLabel READ focusLabel)
    Q_PROPERTY(bool KeyboardLocked READ keyboardLocked)
    Q_PROPERTY(double KeyboardLockRemaining READ keyboardLockRemaining)

public:
    static constexpr const char* interfaceName = "com.tobrin.notch.Control";

    ControlService(NotchControl& control, const Clock& clock, QObject* parent = nullptr);

    // Exports the object at "/" of the connection; false when the bus refuses.
    bool exportOn(QDBusConnection bus);
    // Where Events and CalendarFiles read from; `allowed` says whether the user let the
    // calendar be read. Without it, there are no events to give.
    void setCalendar(CalendarSource* source, std::function<bool()> allowed);

    bool isOpen() const { return settled().isOpen; }
    QString tab() const { return settled().tab; }
    QString title() const { return settled().title; }
    QString artist() const { return settled().artist; }
    bool playing() const { return settled().playing; }
    QString timerState() const { return settled().timerState; }
    double timerRemaining() const { return settled().timerRemaining; }
    QString focusLabel() const { return settled().focusLabel; }
    bool keyboardLocked() const { return settled().keyboardLocked; }
    double keyboardLockRemaining() const { return settled().keyboardLockRemaining; }

public slots:
    // NOLINTBEGIN(readability-identifier-naming): D-Bus method names.
    void Open(const QString& tab);
    void Close();
    void Toggle(const QString& tab);
    bool ShowPeek(const QString& symbol, const QString& text, double seconds);
    void StartTimer(double seconds);
    void StartFocus();
    void StopTimer();
    void LockKeyboard(double seconds);
    void Quit();
    QList<QVariantMap> Events(qlonglong from, qlonglong to);
    QList<QVariantMap> CalendarFiles() const;
    // NOLINTEND(readability-identifier-naming)

private:
    // What a caller reads after its requests: those still pending are carried out first.
    ControlStatus settled() const {
        m_control.settle();
        return m_control.status();
    }
    void answer(const ControlResult& result);
    void announceSoon();
    void announce();

    NotchControl& m_control;
    const Clock& m_clock;
    CalendarSource* m_calendar = nullptr;
    std::function<bool()> m_calendarAllowed;
    QDBusConnection m_bus{QString()};
    ControlStatus m_announced;
    bool m_announcePending = false;
};
