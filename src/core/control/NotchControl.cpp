#include "NotchControl.h"

#include "core/keylock/KeyboardLock.h"
#include "core/nowplaying/NowPlaying.h"
#include "core/state/NotchState.h"
#include "core/timer/TimerModel.h"
#include "platform/Clock.h"

#include <cmath>

namespace {

const QString defaultSymbol = QStringLiteral("bell.fill");

ControlError invalid(const QString& message) {
    return {ControlError::Kind::invalidArgument, message};
}

QString secondsText(double seconds) {
    return QString::number(seconds, 'g', 10);
}

// A length in seconds within [shortest, longest], or the sentence that says why not.
ControlResult checkLength(const QString& what, double seconds, double shortest, double longest) {
    if (!std::isfinite(seconds) || seconds < shortest || seconds > longest)
        return invalid(QStringLiteral("%1 must be between %2 and %3 seconds, not %4")
                           .arg(what, secondsText(shortest), secondsText(longest), secondsText(seconds)));
    return std::nullopt;
}

bool isControlCharacter(char32_t c) {
    return QChar::category(c) == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r';
}

// The text as the row shows it, on one line; or why it cannot be shown.
std::optional<QString> peekText(const QString& text, ControlError* error) {
    if (!text.isValidUtf16()) {
        *error = invalid(QStringLiteral("the text is not valid Unicode"));
        return std::nullopt;
    }
    for (const char32_t c : text.toUcs4()) {
        if (isControlCharacter(c)) {
            *error = invalid(QStringLiteral("the text contains control characters"));
            return std::nullopt;
        }
    }
    const QString line = text.simplified();
    if (line.isEmpty()) {
        *error = invalid(QStringLiteral("the text is empty"));
        return std::nullopt;
    }
    if (line.size() > NotchControl::longestText) {
        *error = invalid(QStringLiteral("the text is %1 characters long; a peek shows at most %2")
                             .arg(line.size())
                             .arg(NotchControl::longestText));
        return std::nullopt;
    }
    return line;
}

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

std::optional<Tab> tabFromName(const QString& name) {
    for (const Tab tab : allTabs) {
        if (tabName(tab) == name)
            return tab;
    }
    return std::nullopt;
}

NotchControl::NotchControl(Targets models, const Clock& clock, QObject* parent)
    : QObject(parent), m_models(models), m_clock(clock) {
    const auto announce = [this] { emit statusChanged(); };
    connect(&models.state, &NotchState::isOpenChanged, this, announce);
    connect(&models.state, &NotchState::tabChanged, this, announce);
    connect(&models.music, &NowPlaying::titleChanged, this, announce);
    connect(&models.music, &NowPlaying::artistChanged, this, announce);
    connect(&models.music, &NowPlaying::isPlayingChanged, this, announce);
    connect(&models.timer, &TimerModel::changed, this, announce);
    connect(&models.keys, &KeyboardLock::changed, this, announce);
}

std::optional<Tab> NotchControl::tabNamed(const QString& name, ControlError* error) const {
    if (name.isEmpty())
        return m_models.state.tab();
    if (const std::optional<Tab> tab = tabFromName(name))
        return tab;
    *error = invalid(QStringLiteral("there is no tab \"%1\"; the tabs are %2")
                         .arg(name.left(longestSymbolName), tabNames().join(QStringLiteral(", "))));
    return std::nullopt;
}

ControlResult NotchControl::open(const QString& tabName) {
    ControlError error;
    const std::optional<Tab> tab = tabNamed(tabName, &error);
    if (!tab)
        return error;
    NotchState& state = m_models.state;
    state.open(*tab);
    state.setHeldOpen(true);
    return std::nullopt;
}

ControlResult NotchControl::close() {
    m_models.state.close();
    return std::nullopt;
}

ControlResult NotchControl::toggle(const QString& tabName) {
    ControlError error;
    const std::optional<Tab> tab = tabNamed(tabName, &error);
    if (!tab)
        return error;
    const NotchState& state = m_models.state;
    if (state.isOpen() && (tabName.isEmpty() || state.tab() == *tab))
        return close();
    return open(tabName);
}

ControlResult NotchControl::showPeek(const QString& symbol, const QString& text, double seconds,
                                     bool* shown) {
    if (shown)
        *shown = false;
    const QString name = symbol.isEmpty() ? defaultSymbol : symbol;
    if (!isWellFormedSymbol(name) || (knownSymbol && !knownSymbol(name)))
        return invalid(QStringLiteral("there is no symbol \"%1\"").arg(name.left(longestSymbolName)));
    if (const ControlResult problem = checkLength(QStringLiteral("a peek's time"), seconds, 0.1, longestPeek))
        return problem;
    ControlError error;
    const std::optional<QString> line = peekText(text, &error);
    if (!line)
        return error;

    NotchState& state = m_models.state;
    const int before = state.peekToken();
    state.showPeek(Peek::message(*line, name), seconds);
    if (shown)
        *shown = state.peekToken() != before;
    return std::nullopt;
}

ControlResult NotchControl::startTimer(double seconds) {
    if (const ControlResult problem = checkLength(QStringLiteral("a timer"), seconds, 1, longestTimer))
        return problem;
    m_models.timer.start(seconds);
    return std::nullopt;
}

ControlResult NotchControl::startFocus() {
    m_models.timer.startFocus(TimerModel::workLength);
    return std::nullopt;
}

ControlResult NotchControl::stopTimer() {
    m_models.timer.cancel();
    return std::nullopt;
}

ControlResult NotchControl::lockKeyboard(double seconds) {
    if (const ControlResult problem = checkLength(QStringLiteral("a keyboard lock"), seconds,
                                                  KeyboardLock::shortestLock, KeyboardLock::longestLock))
        return problem;
    KeyboardLock& keys = m_models.keys;
    if (keys.isLocked())
        return ControlError{ControlError::Kind::failed, QStringLiteral("the keyboard is already locked")};
    keys.lock(seconds);
    if (!keys.isLocked()) {
        const QString why =
            keys.problem().isEmpty() ? QStringLiteral("the keyboard could not be locked") : keys.problem();
        return ControlError{ControlError::Kind::failed, why};
    }
    return std::nullopt;
}

ControlStatus NotchControl::status() const {
    const Instant now = m_clock.now();
    const TimerModel& timer = m_models.timer;
    ControlStatus status;
    status.isOpen = m_models.state.isOpen();
    status.tab = tabName(m_models.state.tab());
    status.title = m_models.music.title();
    status.artist = m_models.music.artist();
    status.playing = m_models.music.isPlaying();
    status.timerState = timer.isRunning()    ? QStringLiteral("running")
                        : timer.pausedLeft() ? QStringLiteral("paused")
                                             : QStringLiteral("idle");
    status.timerRemaining = timer.remaining(now);
    status.focusLabel = timer.focusLabel().value_or(QString());
    status.keyboardLocked = m_models.keys.isLocked();
    status.keyboardLockRemaining = m_models.keys.isLocked() ? m_models.keys.remaining(now) : 0;
    return status;
}

bool NotchControl::isAnnouncedProperty(const QString& name) {
    return name != QLatin1String("TimerRemaining") && name != QLatin1String("KeyboardLockRemaining");
}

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
