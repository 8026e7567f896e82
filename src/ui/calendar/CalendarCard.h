// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class CalendarModel;
class Clock;
class NotchState;
class PillButton;

// The calendar half of the home tab: today's date and the time, refreshed at
// the start of every minute, and under them the invitation to show the
// calendar, the line saying nothing is left, or the next three events.
class CalendarCard final : public QWidget {
    Q_OBJECT

public:
    CalendarCard(CalendarModel& calendar, const NotchState& state, const Clock& clock,
                 QWidget* parent = nullptr);

    PillButton* accessButton() const { return m_button; }

    QSize sizeHint() const override { return {300, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAccent(const QColor& accent);
    void sync();
    void tick();
    double headerHeight() const;

    CalendarModel& m_calendar;
    const Clock& m_clock;
    QColor m_accent;
    PillButton* m_button;
    QTimer m_minute;
};
