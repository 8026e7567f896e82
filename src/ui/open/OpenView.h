// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/Tab.h"
#include "ui/open/OpenLayout.h"

#include <array>

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

class Clock;
class NotchState;
class TimerModel;

// One button of the tab bar: the tab's symbol on a capsule, with its help
// text as the tooltip. Clicking selects the tab and changes nothing else.
class TabButton final : public QAbstractButton {
    Q_OBJECT

public:
    TabButton(Tab tab, QWidget* parent = nullptr);

    Tab tab() const { return m_tab; }
    void setLook(bool selected, const QColor& accent);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tab m_tab;
    bool m_selected = false;
    QColor m_accent;
};

// The running countdown beside the tab bar, redrawn twice a second while shown.
class TimerIndicator final : public QWidget {
    Q_OBJECT

public:
    TimerIndicator(TimerModel& timer, const Clock& clock, QWidget* parent = nullptr);

    void setAccent(const QColor& accent);
    QString text() const;
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TimerModel& m_timer;
    const Clock& m_clock;
    QColor m_accent;
    QTimer m_redraw;
};

// The battery's charge beside the tab bar.
class BatteryIndicatorView final : public QWidget {
    Q_OBJECT

public:
    explicit BatteryIndicatorView(QWidget* parent = nullptr);

    void setIndicator(const OpenLayout::BatteryIndicator& indicator);
    const OpenLayout::BatteryIndicator& indicator() const { return m_indicator; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OpenLayout::BatteryIndicator m_indicator;
};

// The card the notch becomes when it opens: the tab bar on both sides of the
// camera housing with the indicators on the right, and the selected tab's
// content below. Each tab's content is handed in by whoever builds the card;
// a tab without content shows nothing.
class OpenView final : public QWidget {
    Q_OBJECT

public:
    OpenView(NotchState& state, TimerModel& timer, const Clock& clock, QWidget* parent = nullptr);

    // Puts a view in a tab's slot, replacing (and deleting) any earlier one.
    // The view is sized to the content area and shown only while its tab is.
    void setTabContent(Tab tab, QWidget* content);
    QWidget* tabContent(Tab tab) const { return m_contents[index(tab)]; }

    // The battery monitor, or a stand-in, reports here.
    void setBattery(const OpenLayout::BatteryReading& battery);

    TabButton* tabButton(Tab tab) const { return m_buttons[index(tab)]; }
    TimerIndicator& timerIndicator() const { return *m_timerIndicator; }
    BatteryIndicatorView& batteryIndicator() const { return *m_batteryIndicator; }
    QRect contentArea() const;

    QSize sizeHint() const override { return OpenLayout::cardSize.toSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static std::size_t index(Tab tab) { return static_cast<std::size_t>(tab); }
    void sync();
    void place();

    NotchState& m_state;
    TimerModel& m_timer;
    std::array<TabButton*, allTabs.size()> m_buttons{};
    std::array<QWidget*, allTabs.size()> m_contents{};
    TimerIndicator* m_timerIndicator;
    BatteryIndicatorView* m_batteryIndicator;
    OpenLayout::BatteryReading m_battery;
};
