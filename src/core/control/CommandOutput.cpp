// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandOutput.h"

#include "core/control/CalendarEvents.h"
#include "core/control/CommandLine.h"
#include "core/timer/TimerModel.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// No title means no song, whatever the artist. Otherwise it reads, e.g., "Song: Blue by Ada
// (playing)", or "Song: Blue (paused)" without an artist.
QString songLine(const QVariantMap& status) {
    const QString title = status.value(QStringLiteral("Title")).toString();
    if (title.isEmpty())
        return QStringLiteral("Song: none");
    const QString artist = status.value(QStringLiteral("Artist")).toString();
    const QString state = status.value(QStringLiteral("Playing")).toBool() ? QStringLiteral("playing")
                                                                           : QStringLiteral("paused");
    return artist.isEmpty() ? QStringLiteral("Song: %1 (%2)").arg(title, state)
                            : QStringLiteral("Song: %1 by %2 (%3)").arg(title, artist, state);
}

QString timerLine(const QVariantMap& status) {
    const QString state = status.value(QStringLiteral("TimerState")).toString();
    // Any state but "idle" is printed as the status holds it, e.g. "Timer: running, 24:59 left
    // (Focus 1)".
    if (state == QLatin1String("idle"))
        return QStringLiteral("Timer: none");
    QString line =
        QStringLiteral("Timer: %1, %2 left")
            .arg(state, TimerModel::clock(status.value(QStringLiteral("TimerRemaining")).toDouble()));
    const QString focus = status.value(QStringLiteral("FocusLabel")).toString();
    if (!focus.isEmpty())
        line += QStringLiteral(" (%1)").arg(focus);
    return line;
}

// Remaining times as a script wants them: to a tenth of a second, not to the
// last bit of a double.
QJsonValue jsonValueOf(const QVariant& value) {
    // Applies to every double. For example, 12.345 becomes 123.45, rounds to 123, and yields 12.3.
    // Booleans, strings and integers pass through fromVariant unchanged.
    if (value.typeId() == QMetaType::Double)
        return std::round(value.toDouble() * 10) / 10;
    return QJsonValue::fromVariant(value);
}

QJsonArray jsonOf(const QList<QVariantMap>& records) {
    QJsonArray array;
    for (const QVariantMap& record : records)
        array.append(QJsonObject::fromVariantMap(record));
    return array;
}

// Compact form keeps the whole document on one line, so a script can read one line per answer.
QString compact(const QJsonDocument& document) {
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

QStringList CommandOutput::status(const QVariantMap& status, const QList<QVariantMap>& files, Form form) {
    if (form == Form::json) {
        // Keys in the lower camel case scripts expect from JSON.
        QJsonObject object;
        // Only the first character is lowered: "TimerRemaining" becomes "timerRemaining" and
        // "IsOpen" becomes "isOpen".
        for (auto it = status.cbegin(); it != status.cend(); ++it) {
            QString key = it.key();
            key[0] = key[0].toLower();
            object.insert(key, jsonValueOf(it.value()));
        }
        // Inserted after the loop, so it would replace a status property with the same lower-cased
        // name.
        object.insert(QStringLiteral("calendarFiles"), jsonOf(files));
        return {compact(QJsonDocument(object))};
    }
    // Lines come in a fixed order: song, timer, keyboard, card, then one line per calendar file.
    QStringList lines{songLine(status), timerLine(status)};
    lines.append(
        status.value(QStringLiteral("KeyboardLocked")).toBool()
            ? QStringLiteral("Keyboard: locked, %1 left")
                  .arg(TimerModel::clock(status.value(QStringLiteral("KeyboardLockRemaining")).toDouble()))
            : QStringLiteral("Keyboard: unlocked"));
    lines.append(status.value(QStringLiteral("IsOpen")).toBool()
                     ? QStringLiteral("Card: open on %1").arg(status.value(QStringLiteral("Tab")).toString())
                     : QStringLiteral("Card: closed"));
    // Each line reads, e.g., "Calendar file /x.ics: 12 read, 1 left out"; missing counts print as
    // 0.
    for (const QVariantMap& file : files)
        lines.append(QStringLiteral("Calendar file %1: %2 read, %3 left out")
                         .arg(file.value(QStringLiteral("path")).toString())
                         .arg(file.value(QStringLiteral("read")).toInt())
                         .arg(file.value(QStringLiteral("leftOut")).toInt()));
    return lines;
}

QStringList CommandOutput::events(const QList<QVariantMap>& records, Form form) {
    // JSON gives "[]" when there are no records, never the "No events." line.
    if (form == Form::json)
        return {compact(QJsonDocument(jsonOf(records)))};
    if (records.isEmpty())
        return {QStringLiteral("No events.")};
    return CalendarEvents::lines(records);
}

std::optional<std::pair<Instant, Instant>> CommandOutput::eventsWindow(const CommandRequest& request,
                                                                       Instant now) {
    // An empty --from means now.
    const std::optional<Instant> from =
        request.from.isEmpty() ? now : CalendarEvents::parseMoment(request.from, now);
    if (!from)
        return std::nullopt;
    // An empty --to means the card window's end measured from the start, so "--from 2030-01-14"
    // alone runs to the end of 2030-01-15. A written --to is read against now, not against the
    // start, so "tomorrow" means tomorrow from today. The window's order and length are not
    // checked here.
    const std::optional<Instant> to = request.to.isEmpty() ? CalendarEvents::cardWindow(*from).second
                                                           : CalendarEvents::parseMoment(request.to, now);
    if (!to)
        return std::nullopt;
    return std::pair{*from, *to};
}
