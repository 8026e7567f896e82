// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/Tab.h"
#include "platform/Scheduler.h"

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Clock;
class KeyboardLock;
class NotchState;
class NowPlaying;
class TimerModel;

// Why a request from a shortcut or a script was not carried out.
struct ControlError {
    enum class Kind {
        // The request itself is wrong: an unknown tab, a duration out of range, a bad text.
        invalidArgument,
        // The request is fine but the program could not do it (a lock the helper refused).
        failed,
    };
    Kind kind = Kind::invalidArgument;
    QString message;
};

// The outcome of a request; a refused one has its error and changed nothing.
using ControlResult = std::optional<ControlError>;

// What is live right now, as the scriptable interface publishes it.
struct ControlStatus {
    bool isOpen = false;
    QString tab;
    QString title;
    QString artist;
    bool playing = false;
    // "idle", "running" or "paused".
    QString timerState;
    double timerRemaining = 0;
    QString focusLabel;
    bool keyboardLocked = false;
    double keyboardLockRemaining = 0;

    // Keyed by the interface's property names.
    QVariantMap toMap() const;
    friend bool operator==(const ControlStatus&, const ControlStatus&) = default;
};

// Every main action of the notch as a request from outside (a key binding, a
// script), checked before it touches a model, and the live status in return.
// The D-Bus adaptor and the command line speak through this; nothing here
// knows about D-Bus.
class NotchControl final : public QObject {
    Q_OBJECT

public:
    static constexpr double longestPeek = 60;
    static constexpr double longestTimer = 24 * 3600;
    static constexpr qsizetype longestText = 200;
    static constexpr qsizetype longestSymbolName = 64;

    struct Targets {
        NotchState& state;
        const NowPlaying& music;
        TimerModel& timer;
        KeyboardLock& keys;
    };

    NotchControl(Targets models, const Clock& clock, QObject* parent = nullptr);

    // A script can send thousands of requests a second, and every change of the card or the
    // timer costs the views a new layout. From here on, card and timer requests are checked at
    // once but carried out together on the scheduler's next turn, as what they add up to: a
    // burst costs about its last effect. Other requests and status reads settle them first,
    // so no caller can tell the difference.
    void coalesceOn(Scheduler& scheduler);
    // Carries out the card and timer requests still pending.
    void settle();

    // An empty tab name keeps the current tab.
    ControlResult open(const QString& tabName);
    ControlResult close();
    // Opens on the tab, or closes when the card is already open there (or
    // anywhere, with no tab named).
    ControlResult toggle(const QString& tabName);
    // `shown` says whether the peek rules let it through (not while the card
    // is open, nor while the notch is quiet).
    ControlResult showPeek(const QString& symbol, const QString& text, double seconds, bool* shown = nullptr);
    ControlResult startTimer(double seconds);
    ControlResult startFocus();
    ControlResult stopTimer();
    ControlResult lockKeyboard(double seconds);

    // What the models say now: settle() first for the outcome of pending requests.
    ControlStatus status() const;
    // The properties that differ between two readings, leaving out those that
    // change every moment (the remaining times), which clients read when they need them.
    static QVariantMap changedProperties(const ControlStatus& before, const ControlStatus& after);
    // Whether a change of the property is announced; the remaining times are not.
    static bool isAnnouncedProperty(const QString& name);

    // Ends the running program, once the reply to the request is on its way.
    ControlResult quit();

    // The symbols the views can draw; empty, any well-formed name passes.
    QStringList knownSymbols;
    // Ends the program; absent, a quit request fails.
    std::function<void()> onQuit;

signals:
    // Something the status reads may have changed.
    void statusChanged();

private:
    // The card as the requests so far leave it.
    struct CardPlan {
        bool open = false;
        Tab tab = Tab::home;
    };
    struct TimerPlan {
        enum class Kind { start, focus, stop };
        Kind kind = Kind::stop;
        double seconds = 0;
    };

    std::optional<Tab> tabNamed(const QString& name, ControlError* error) const;
    CardPlan plannedCard() const;
    void planCard(CardPlan plan);
    void planTimer(TimerPlan plan);
    void settleSoon();
    void apply(const CardPlan& plan);
    void apply(const TimerPlan& plan);

    Targets m_models;
    const Clock& m_clock;
    Scheduler* m_scheduler = nullptr;
    std::optional<CardPlan> m_card;
    std::optional<TimerPlan> m_timer;
    TaskHandle m_settle;
};

// The tab of this name, if there is one.
std::optional<Tab> tabFromName(const QString& name);
