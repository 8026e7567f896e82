// SPDX-License-Identifier: GPL-3.0-or-later
#include "Duration.h"

#include <algorithm>
#include <cmath>

#include <QList>

namespace {

// The one sentence for any text that has a form but does not read as either kind of duration.
ParsedDuration failure(QStringView text) {
    return {std::nullopt, QStringLiteral("\"%1\" is not a duration; write it like 90s, 25m, 1h30m or 25:00")
                              .arg(text.toString())};
}

// Units are matched after lower-casing, so "H" and "Min" work. Zero means the unit is unknown,
// which unitReading treats as failure.
double unitSeconds(QStringView unit) {
    if (unit == u"s" || unit == u"sec" || unit == u"secs" || unit == u"second" || unit == u"seconds")
        return 1;
    if (unit == u"m" || unit == u"min" || unit == u"mins" || unit == u"minute" || unit == u"minutes")
        return 60;
    if (unit == u"h" || unit == u"hr" || unit == u"hrs" || unit == u"hour" || unit == u"hours")
        return 3600;
    return 0;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// "m:ss" or "h:mm:ss"; the fields after the first have two digits and stay below 60.
std::optional<double> clockReading(QStringView text) {
    const QList<QStringView> fields = text.split(u':');
    if (fields.size() < 2 || fields.size() > 3)
        return std::nullopt;
    double total = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QStringView field = fields[i];
        // At most six digits per field keeps toInt within range. For example, "25:00" gives
        // 25*60+0 = 1500 and "1:05:00" gives (1*60+5)*60 = 3900, while "1:5" fails on the
        // two-digit rule.
        if (field.isEmpty() || field.size() > 6 || !std::all_of(field.begin(), field.end(), isDigit))
            return std::nullopt;
        const int value = field.toInt();
        if (i > 0 && (field.size() != 2 || value >= 60))
            return std::nullopt;
        total = total * 60 + value;
    }
    return total;
}

// One or more number-and-unit pairs, each unit larger than the next: "1h30m", "2m 30s".
std::optional<double> unitReading(QStringView text, double bareUnit) {
    // "1h30m" gives 3600+1800 = 5400. "30m1h" and "1h1h" fail, because each unit must be strictly
    // smaller than the one before it.
    double total = 0;
    double previousUnit = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at].isSpace())
            ++at;
        if (at == text.size())
            break;
        const qsizetype numberStart = at;
        while (at < text.size() && (isDigit(text[at]) || text[at] == u'.'))
            ++at;
        const QStringView number = text.mid(numberStart, at - numberStart);
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!ok || number.startsWith(u'.') || number.endsWith(u'.'))
            return std::nullopt;
        while (at < text.size() && text[at].isSpace())
            ++at;
        const qsizetype unitStart = at;
        while (at < text.size() && text[at].isLetter())
            ++at;
        const QStringView unit = text.mid(unitStart, at - unitStart);
        // A bare number is seconds, and only when it stands alone.
        const double size =
            unit.isEmpty() ? (numberStart == 0 && at == text.size() ? bareUnit : 0) : unitSeconds(unit);
        if (size == 0 || (previousUnit != 0 && size >= previousUnit))
            return std::nullopt;
        previousUnit = size;
        total += value * size;
    }
    // No pair was read at all.
    if (previousUnit == 0)
        return std::nullopt;
    return total;
}

} // namespace

ParsedDuration parseDuration(QStringView text, BareNumber bare) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {std::nullopt, QStringLiteral("the duration is empty")};
    // Caught before reading, so a negative gets its own sentence rather than the general one.
    if (trimmed.startsWith(u'-'))
        return {std::nullopt, QStringLiteral("\"%1\" is negative; a duration must be positive").arg(trimmed)};
    const QString lower = trimmed.toString().toLower();
    std::optional<double> seconds =
        lower.contains(u':') ? clockReading(lower) : unitReading(lower, bare == BareNumber::minutes ? 60 : 1);
    // Rejects a total too large for a double. Zero passes: this checks form, not range.
    if (!seconds || !std::isfinite(*seconds))
        return failure(trimmed);
    return {seconds, {}};
}
