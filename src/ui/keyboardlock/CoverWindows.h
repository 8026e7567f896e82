// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyCovers.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class Clock;
class KeyboardGrab;
class KeyboardLock;
class NotchState;
class QScreen;

// A borderless black window over a whole screen, above every other window
// (the panel and the desktop's bars included). Keys that reach it do nothing.
class CoverWindow final : public QWidget {
    Q_OBJECT

public:
    explicit CoverWindow(QScreen* screen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

// The covers of a keyboard lock: one per screen, the primary screen's first
// and the only one with content. The main cover holds the keyboard grab.
class CoverWindows final : public QObject, public KeyCovers {
    Q_OBJECT

public:
    explicit CoverWindows(KeyboardGrab& grab, QObject* parent = nullptr);
    ~CoverWindows() override;

    // The model the main cover shows; set once both exist.
    void setModel(KeyboardLock& lock, const Clock& clock, const NotchState& state);

    std::vector<QRect> screenFrames() const override;
    void show() override;
    void hide() override;
    bool takeFocus() override;

    const std::vector<QPointer<CoverWindow>>& covers() const { return m_covers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchScreen(QScreen* screen);
    void screensChanged();

    KeyboardGrab& m_grab;
    KeyboardLock* m_lock = nullptr;
    const Clock* m_clock = nullptr;
    const NotchState* m_state = nullptr;
    std::vector<QPointer<CoverWindow>> m_covers;
};
