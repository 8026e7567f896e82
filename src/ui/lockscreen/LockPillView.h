// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/lockscreen/LockScreenPill.h"

#include <QTimer>
#include <QWidget>

class Clock;
class ControlButton;
class NotchState;
class NowPlaying;
class TimerModel;
class WindowSystem;

// The content of the lock-screen pill, 460 × 150: the playing song's card
// (cover, title, artist, progress and media buttons, with the timer beside
// the title while one runs), or without a song the running timer's chip, or
// nothing at all.
class LockPillView final : public QWidget {
    Q_OBJECT

public:
    enum class Content { song, timer, nothing };
    // A song wins over the timer; a paused countdown counts as a timer.
    static Content contentFor(bool hasTitle, bool timerShown);

    static constexpr double songWidth = 420;
    static constexpr double songRadius = 26;
    static constexpr double chipRadius = 22;
    static constexpr double topPadding = 4;

    LockPillView(NowPlaying& music, TimerModel& timer, NotchState& state, const Clock& clock,
                 QWidget* parent = nullptr);

    Content content() const;
    // The glass shape's rectangle; empty when nothing shows.
    QRectF glassRect() const;
    // The title and subtitle lines as drawn (cut to fit); the subtitle is the
    // artist, or the album without one.
    QString titleText() const;
    QString subtitleText() const;
    // The countdown as shown: remaining time, rounded up.
    QString timerText() const;
    QColor timerColor() const;
    // The progress bar's filled fraction.
    double progress() const;

    ControlButton& previous() const { return *m_previous; }
    ControlButton& playPause() const { return *m_playPause; }
    ControlButton& next() const { return *m_next; }

    QSize sizeHint() const override { return {int(LockScreenPill::width), int(LockScreenPill::height)}; }

signals:
    // The glass shape changed size or went away.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    void paintGlass(QPainter& painter, const QRectF& rect, double radius) const;
    void paintSong(QPainter& painter, const QRectF& card) const;
    void paintTimerChip(QPainter& painter, const QRectF& chip) const;
    QRectF songRect() const;
    QRectF chipRect() const;
    QString timerSymbol() const;
    // Where the title and subtitle go, beside the cover.
    double textLeft() const;
    double textRight() const;

    NowPlaying& m_music;
    TimerModel& m_timer;
    NotchState& m_state;
    const Clock& m_clock;
    ControlButton* m_previous;
    ControlButton* m_playPause;
    ControlButton* m_next;
    QTimer m_tick;
    QRectF m_shownGlass;
};

// The pill's window: frameless, above other windows, on every desktop, never
// taking the focus. Without a compositor it is cut to the glass shape, so no
// black rectangle shows around it.
class LockPillPanel final : public QWidget, public LockPillWindow {
    Q_OBJECT

public:
    LockPillPanel(NowPlaying& music, TimerModel& timer, NotchState& state, const Clock& clock,
                  WindowSystem& windowSystem);

    void showAt(const QRectF& frame) override;
    void hidePill() override;

    LockPillView& view() const { return *m_view; }

private:
    void applyShape();

    WindowSystem& m_windowSystem;
    LockPillView* m_view;
};
