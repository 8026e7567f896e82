// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotchControl.h"

#include "core/keyboardlock/KeyboardLock.h"
#include "core/nowplaying/NowPlaying.h"
#include "core/state/NotchState.h"
#include "core/timer/TimerModel.h"
#include "platform/Clock.h"
#include "platform/OutsideText.h"

#include <cmath>
#include <utility>

namespace {

const QString defaultSymbol = QStringLiteral("bell.fill");

ControlError invalid(const QString& message) {
    return {ControlError::Kind::invalidArgument, message};
}

// Up to ten significant digits, so 0.1 prints as "0.1" and 300 as "300", not in exponent form.
QString secondsText(double seconds) {
    return QString::number(seconds, 'g', 10);
}

// A length in seconds within [shortest, longest], or the sentence that says why not.
ControlResult checkLength(const QString& what, double seconds, double shortest, double longest) {
    // isfinite rejects NaN, which would otherwise slip past both comparisons. The message reads,
    // e.g., "a timer must be between 1 and N seconds, not 0".
    if (!std::isfinite(seconds) || seconds < shortest || seconds > longest)
        return invalid(QStringLiteral("%1 must be between %2 and %3 seconds, not %4")
                           .arg(what, secondsText(shortest), secondsText(longest), secondsText(seconds)));
    return std::nullopt;
}

bool isControlCharacter(char16_t c) {
    // Tab, newline and carriage return are let through so peekText can fold them into blanks.
    return QChar::category(c) == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r';
}

// The text as the row shows it, on one line with its white space runs made single blanks and
// direction marks dropped; or why it cannot be shown. A script may send megabytes: the text is
// read once, in place, and only up to the first character past what a peek can show.
std::optional<QString> peekText(QStringView text, ControlError* error) {
    QString line;
    line.reserve(NotchControl::longestText + 1);
    bool blankPending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate must be followed by a low one; a lone low surrogate fails here too. A
        // valid pair is copied whole a few lines below.
        if (c.isSurrogate()) {
            if (!c.isHighSurrogate() || i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) {
                *error = invalid(QStringLiteral("the text is not valid Unicode"));
                return std::nullopt;
            }
        } else if (isControlCharacter(c.unicode())) {
            *error = invalid(QStringLiteral("the text contains control characters"));
            return std::nullopt;
        } else if (OutsideText::isDirectionControl(c.unicode())) {
            continue;
        } else if (c.isSpace()) {
            // A blank is only owed after some text and is only written before the next shown
            // character. Leading and trailing white space drop out, and "a \t\n b" becomes "a b".
            blankPending = !line.isEmpty();
            continue;
        }
        if (blankPending)
            line += u' ';
        blankPending = false;
        line += c;
        if (c.isHighSurrogate())
            line += text[++i];
        // Counted in UTF-16 units, including blanks. Reading stops at the first unit past
        // longestText, so the rest of a huge text is never scanned.
        if (line.size() > NotchControl::longestText) {
            *error = invalid(QStringLiteral("the text is over %1 characters long; a peek shows at most %1")
                                 .arg(NotchControl::longestText));
            return std::nullopt;
        }
    }
    // Reached when the text held only white space or direction marks.
    if (line.isEmpty()) {
        *error = invalid(QStringLiteral("the text is empty"));
        return std::nullopt;
    }
    return line;
}

// Only lowercase ASCII letters, digits and dots, e.g. "bell.fill". An empty name passes, but
// showPeek puts the default symbol in first.
bool isWellFormedSymbol(const QString& name) {
    if (name.size() > NotchControl::longestSymbolName)
        return false;
    for (const QChar c : name) {
        if (!(c >= u'a' && c <= u'z') && !(c >= u'0' && c <= u'9') && c != u'.')
            return false;
    }
    return true;
}

} // namespace

QVariantMap ControlStatus::toMap() const {
    return {
        {QStringLiteral("IsOpen"), isOpen},
        {QStringLiteral("Tab"), tab},
        {QStringLiteral("Title"), title},
        {QStringLiteral("Artist"), artist},
        {QStringLiteral("Playing"), playing},
        {QStringLiteral("TimerState"), timerState},
        {QStringLiteral("TimerRemaining"), timerRemaining},
        {QStringLiteral("FocusLabel"), focusLabel},
        {QStringLiteral("KeyboardLocked"), keyboardLocked},
        {QStringLiteral("KeyboardLockRemaining"), keyboardLockRemaining},
    };
}

// An exact, case-sensitive match against each tab's name.
std::optional<Tab> tabFromName(const QString& name) {
    for (const Tab tab : allTabs) {
        if (tabName(tab) == name)
            return tab;
    }
    return std::nullopt;
}

NotchControl::NotchControl(Targets models, const Clock& clock, QObject* parent)
    : QObject(parent), m_models(models), m_clock(clock) {
    // Every change emits its own statusChanged; a burst of changes emits several.
    const auto announce = [this] { emit statusChanged(); };
    connect(&models.state, &NotchState::isOpenChanged, this, announce);
    connect(&models.state, &NotchState::tabChanged, this, announce);
    connect(&models.music, &NowPlaying::titleChanged, this, announce);
    connect(&models.music, &NowPlaying::artistChanged, this, announce);
    connect(&models.music, &NowPlaying::isPlayingChanged, this, announce);
    connect(&models.timer, &TimerModel::changed, this, announce);
    connect(&models.keys, &KeyboardLock::changed, this, announce);
}

// Until this is called, plans take effect at once, inside the call that made them.
void NotchControl::coalesceOn(Scheduler& scheduler) {
    m_scheduler = &scheduler;
}

std::optional<Tab> NotchControl::tabNamed(const QString& name, ControlError* error) const {
    // No name means the tab of the pending card plan, or else the current tab.
    if (name.isEmpty())
        return plannedCard().tab;
    if (const std::optional<Tab> tab = tabFromName(name))
        return tab;
    *error = invalid(QStringLiteral("there is no tab \"%1\"; the tabs are %2")
                         .arg(name.left(longestSymbolName), tabNames().join(QStringLiteral(", "))));
    return std::nullopt;
}

// A pending plan wins over the model, so requests in one burst see each other: an open followed by
// a toggle with no tab in the same burst closes.
NotchControl::CardPlan NotchControl::plannedCard() const {
    if (m_card)
        return *m_card;
    return {m_models.state.isOpen(), m_models.state.tab()};
}

void NotchControl::planCard(CardPlan plan) {
    if (!m_scheduler) {
        apply(plan);
        return;
    }
    // A later card plan replaces an earlier one, so only the last card plan and the last timer
    // plan of a burst take effect. For example, StartTimer then StopTimer leaves only the stop.
    m_card = plan;
    settleSoon();
}

void NotchControl::planTimer(TimerPlan plan) {
    if (!m_scheduler) {
        apply(plan);
        return;
    }
    m_timer = plan;
    settleSoon();
}

void NotchControl::settleSoon() {
    // Only one settle is pending at a time; the zero delay runs it after the current burst of
    // calls.
    if (!m_settle.isPending())
        m_settle = m_scheduler->after(0, [this] { settle(); });
}

void NotchControl::settle() {
    // Cancelled because showPeek and lockKeyboard call settle directly, ahead of the scheduled
    // run.
    m_settle.cancel();
    // Taken out first: carrying them out may bring new requests.
    const std::optional<CardPlan> card = std::exchange(m_card, std::nullopt);
    const std::optional<TimerPlan> timer = std::exchange(m_timer, std::nullopt);
    // The card plan goes before the timer plan.
    if (card)
        apply(*card);
    if (timer)
        apply(*timer);
}

void NotchControl::apply(const CardPlan& plan) {
    NotchState& state = m_models.state;
    if (!plan.open) {
        // A card opened and closed again within the burst still leaves its tab as closing did.
        state.close();
        state.setTab(plan.tab);
        return;
    }
    state.open(plan.tab);
    // A card opened through the control interface is marked held open.
    state.setHeldOpen(true);
}

void NotchControl::apply(const TimerPlan& plan) {
    TimerModel& timer = m_models.timer;
    switch (plan.kind) {
    case TimerPlan::Kind::start:
        timer.start(plan.seconds);
        return;
    case TimerPlan::Kind::focus:
        // Focus always starts with workLength; plan.seconds is read only for start.
        timer.startFocus(TimerModel::workLength);
        return;
    case TimerPlan::Kind::stop:
        timer.cancel();
        return;
    }
}

ControlResult NotchControl::open(const QString& tabName) {
    ControlError error;
    const std::optional<Tab> tab = tabNamed(tabName, &error);
    if (!tab)
        return error;
    planCard({true, *tab});
    return std::nullopt;
}

ControlResult NotchControl::close() {
    const CardPlan card = plannedCard();
    // Closing an open card takes the tab tabAfterClosing gives; closing a closed card keeps its
    // tab.
    planCard({false, card.open ? m_models.state.tabAfterClosing(card.tab) : card.tab});
    return std::nullopt;
}

ControlResult NotchControl::toggle(const QString& tabName) {
    ControlError error;
    const std::optional<Tab> tab = tabNamed(tabName, &error);
    if (!tab)
        return error;
    const CardPlan card = plannedCard();
    // Opening B while the card is open on A switches to B; only no tab, or the same tab, closes
    // it.
    if (card.open && (tabName.isEmpty() || card.tab == *tab))
        return close();
    return open(tabName);
}

ControlResult NotchControl::showPeek(const QString& symbol, const QString& text, double seconds,
                                     bool* shown) {
    // Set false first, so every failure path leaves it false.
    if (shown)
        *shown = false;
    // Pending card and timer plans take effect first, so they land before the peek, in the order
    // they were asked.
    settle();
    const QString name = symbol.isEmpty() ? defaultSymbol : symbol;
    // With no known symbols listed, any well-formed name is accepted.
    if (!isWellFormedSymbol(name) || (!knownSymbols.isEmpty() && !knownSymbols.contains(name))) {
        const QString unknown = QStringLiteral("there is no symbol \"%1\"").arg(name.left(longestSymbolName));
        if (knownSymbols.isEmpty())
            return invalid(unknown);
        // A sorted copy, so the message lists the symbols in a stable order.
        QStringList names = knownSymbols;
        names.sort();
        return invalid(
            QStringLiteral("%1; the symbols are %2").arg(unknown, names.join(QStringLiteral(", "))));
    }
    if (const ControlResult problem = checkLength(QStringLiteral("a peek's time"), seconds, 0.1, longestPeek))
        return problem;
    ControlError error;
    const std::optional<QString> line = peekText(text, &error);
    if (!line)
        return error;

    NotchState& state = m_models.state;
    // shown is true only when showPeek moved the token, i.e. when the state took the peek.
    const int before = state.peekToken();
    state.showPeek(Peek::message(*line, name), seconds);
    if (shown)
        *shown = state.peekToken() != before;
    return std::nullopt;
}

ControlResult NotchControl::quit() {
    // Without an onQuit handler, quitting is a failure, not a silent success.
    if (!onQuit)
        return ControlError{ControlError::Kind::failed, QStringLiteral("Tobrin cannot be ended from here")};
    onQuit();
    return std::nullopt;
}

ControlResult NotchControl::startTimer(double seconds) {
    // A timer must run from 1 second to longestTimer.
    if (const ControlResult problem = checkLength(QStringLiteral("a timer"), seconds, 1, longestTimer))
        return problem;
    planTimer({TimerPlan::Kind::start, seconds});
    return std::nullopt;
}

ControlResult NotchControl::startFocus() {
    planTimer({TimerPlan::Kind::focus, 0});
    return std::nullopt;
}

ControlResult NotchControl::stopTimer() {
    planTimer({TimerPlan::Kind::stop, 0});
    return std::nullopt;
}

ControlResult NotchControl::lockKeyboard(double seconds) {
    if (const ControlResult problem = checkLength(QStringLiteral("a keyboard lock"), seconds,
                                                  KeyboardLock::shortestLock, KeyboardLock::longestLock))
        return problem;
    // As with a peek, pending plans take effect before the lock.
    settle();
    KeyboardLock& keys = m_models.keys;
    // A second lock is refused rather than extending the first.
    if (keys.isLocked())
        return ControlError{ControlError::Kind::failed, QStringLiteral("the keyboard is already locked")};
    keys.lock(seconds);
    // lock can fail without saying so, so success is read back from isLocked. The lock's own
    // problem text is used when it has one.
    if (!keys.isLocked()) {
        const QString why =
            keys.problem().isEmpty() ? QStringLiteral("the keyboard could not be locked") : keys.problem();
        return ControlError{ControlError::Kind::failed, why};
    }
    return std::nullopt;
}

ControlStatus NotchControl::status() const {
    // now is read once, so both remaining times are measured against the same instant.
    const Instant now = m_clock.now();
    const TimerModel& timer = m_models.timer;
    ControlStatus status;
    status.isOpen = m_models.state.isOpen();
    status.tab = tabName(m_models.state.tab());
    status.title = m_models.music.title();
    status.artist = m_models.music.artist();
    status.playing = m_models.music.isPlaying();
    // Running wins over paused; a timer that is neither counts as idle.
    status.timerState = timer.isRunning()    ? QStringLiteral("running")
                        : timer.pausedLeft() ? QStringLiteral("paused")
                                             : QStringLiteral("idle");
    status.timerRemaining = timer.remaining(now);
    status.focusLabel = timer.focusLabel().value_or(QString());
    status.keyboardLocked = m_models.keys.isLocked();
    // 0 when unlocked, whatever remaining() would give.
    status.keyboardLockRemaining = m_models.keys.isLocked() ? m_models.keys.remaining(now) : 0;
    return status;
}

bool NotchControl::isAnnouncedProperty(const QString& name) {
    // The two remaining times change every moment, so they are left out of change announcements.
    return name != QLatin1String("TimerRemaining") && name != QLatin1String("KeyboardLockRemaining");
}

// Only keys present in after are compared, and the remaining times are skipped. If just the tab
// moved, the result is {"Tab": new name}.
QVariantMap NotchControl::changedProperties(const ControlStatus& before, const ControlStatus& after) {
    const QVariantMap old = before.toMap();
    QVariantMap changed;
    const QVariantMap now = after.toMap();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (isAnnouncedProperty(it.key()) && old.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}
