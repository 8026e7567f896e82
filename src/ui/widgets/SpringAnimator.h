// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// A damped spring described the way designers state it: the response is the
// period of the undamped oscillation in seconds, the damping fraction 1 for a
// critically damped spring and below 1 for one that overshoots.
struct Spring {
    double response = 0.5;
    double dampingFraction = 0.825;

    friend bool operator==(const Spring&, const Spring&) = default;
};

// Moves a few values towards their targets on springs. A retarget keeps the
// current velocity, so an animation interrupted half-way bends smoothly into
// the next one. The frame timer runs only while some value moves.
class SpringAnimator final : public QObject {
    Q_OBJECT

public:
    explicit SpringAnimator(int channels, QObject* parent = nullptr);

    double value(int channel) const { return m_channels[channel].value; }
    double target(int channel) const { return m_channels[channel].target; }
    double velocity(int channel) const { return m_channels[channel].velocity; }
    bool isMoving() const;

    // Starts moving the channel; a target equal to the current one changes nothing.
    void animateTo(int channel, double target, Spring spring);
    // Puts the channel at rest at the value, without animation.
    void jumpTo(int channel, double value);

    // Advances every moving channel by the given time. The frame timer calls
    // it with the real time between frames; tests call it directly.
    void advance(double seconds);

    // The time between frames while anything moves.
    static constexpr double frameSeconds = 0.016;

    // Below these a channel counts as at rest and snaps to its target.
    static constexpr double restDistance = 0.001;
    static constexpr double restSpeed = 0.01;

signals:
    // Values moved; emitted once per frame while anything moves.
    void stepped();
    // The last moving channel came to rest.
    void settled();

private:
    struct Channel {
        double value = 0;
        double velocity = 0;
        double target = 0;
        Spring spring;
        bool moving = false;
    };

    void frame();
    void startTimer();

    std::vector<Channel> m_channels;
    QTimer m_timer;
    QElapsedTimer m_sinceFrame;
};
