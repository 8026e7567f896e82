// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/timer/TimerTabViews.h"

#include <vector>

#include <QColor>
#include <QTimer>
#include <QWidget>

class Clock;
class NotchState;
class PillButton;
class QLabel;
class QLineEdit;
class TimerModel;

// The timer tab: a ring with the time left and, beside it, the ways to start
// a countdown or a focus cycle, or the controls of the one that runs.
class TimerTab final : public QWidget {
    Q_OBJECT

public:
    static constexpr int ringSize = 138;
    static constexpr int spacing = 26;

    TimerTab(TimerModel& timer, const NotchState& state, const Clock& clock, QWidget* parent = nullptr);

    int custom() const { return m_custom; }
    TimerTabViews::Ring currentRing() const;
    bool showsControls() const;
    bool isRedrawing() const { return m_redraw.isActive(); }

    // The idle form's buttons, in order: the presets, "Start focus", minus, plus, "Start".
    const std::vector<PillButton*>& presetButtons() const { return m_presets; }
    PillButton& startFocusButton() const { return *m_startFocus; }
    PillButton& minusButton() const { return *m_minus; }
    PillButton& plusButton() const { return *m_plus; }
    PillButton& startButton() const { return *m_start; }
    QLineEdit& customField() const { return *m_customField; }
    // The running form's buttons.
    PillButton& pauseButton() const { return *m_pause; }
    PillButton& addMinuteButton() const { return *m_addMinute; }
    PillButton& cancelButton() const { return *m_cancel; }
    QString focusHeading() const;
    QString explanationText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAccent(const QColor& accent);
    void sync();
    void setCustom(int minutes);
    void startCustom();
    QWidget* buildIdleForm();
    QWidget* buildControlForm();
    QRectF ringRect() const;

    TimerModel& m_timer;
    const Clock& m_clock;
    QColor m_accent;
    int m_custom = TimerTabViews::customStart;
    QTimer m_redraw;
    std::vector<QLabel*> m_headings;
    std::vector<PillButton*> m_presets;
    PillButton* m_startFocus = nullptr;
    PillButton* m_minus = nullptr;
    PillButton* m_plus = nullptr;
    PillButton* m_start = nullptr;
    QLineEdit* m_customField = nullptr;
    QLabel* m_focusLabel = nullptr;
    QLabel* m_explanation = nullptr;
    PillButton* m_pause = nullptr;
    PillButton* m_addMinute = nullptr;
    PillButton* m_cancel = nullptr;
    QWidget* m_idleForm = nullptr;
    QWidget* m_controlForm = nullptr;
};
