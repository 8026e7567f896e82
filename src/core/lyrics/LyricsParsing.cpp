// SPDX-License-Identifier: GPL-3.0-or-later
// The text side of the lyrics client: LRC and plain lyrics, search replies,
// Retry-After and the request addresses. Nothing here touches the network or
// the model's state, so it runs on any thread.
#include "Lyrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>

namespace {

// These are LF, CR, VT, FF, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR, the characters Unicode
// treats as ending a line.
bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Calls `piece` for every piece of the text between line breaks, empty ones
// included. A carriage return followed by a line feed is one break: counting it
// as two would double-space plain lyrics written on Windows.
template <typename Piece> void forEachPiece(QStringView text, Piece piece) {
    const qsizetype size = text.size();
    const char16_t* data = text.utf16();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (!isLineBreak(c))
            continue;
        // Two breaks in a row hand over an empty piece, which plain lyrics keep as a gap.
        piece(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The text after the last break is always handed over, so "a\n" yields "a" and then "".
    piece(text.sliced(start));
}

// Only spaces and tabs are removed; other blanks such as no-break spaces stay in the text.
QStringView trimSpacesAndTabs(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(begin, end - begin);
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A plain decimal literal: an optional sign, digits with at most one point
// (at least one digit in all), an optional exponent. No blanks, no hex, no
// "inf" or "nan"; the value must be finite.
std::optional<double> decimalNumber(QStringView text) {
    // Capping the input at 64 characters also bounds the buffer, since at most one byte is written
    // per input character and the leading sign is not copied.
    constexpr qsizetype longest = 64;
    const qsizetype size = text.size();
    if (size == 0 || size > longest)
        return std::nullopt;
    char buffer[longest];
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        // The sign is applied after conversion, because std::from_chars does not accept a leading
        // '+'.
        negative = text[0] == u'-';
        ++i;
    }
    qsizetype length = 0;
    int digits = 0;
    bool point = false;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (isDigit(c)) {
            ++digits;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        // A lone "." has no digit and is rejected below, while ".5" and "5." both pass.
        buffer[length++] = char(c);
    }
    if (digits == 0)
        return std::nullopt;
    // The scan stopped on something other than a digit or the first point, so only an exponent may
    // follow; "1.2.3" stops at the second point and fails.
    if (i < size) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        buffer[length++] = 'e';
        ++i;
        if (i < size && (text[i] == u'+' || text[i] == u'-'))
            buffer[length++] = char(text[i++].unicode());
        int exponentDigits = 0;
        for (; i < size && isDigit(text[i].unicode()); ++i, ++exponentDigits)
            buffer[length++] = char(text[i].unicode());
        // An exponent without digits ("1e") or with trailing characters ("1e5x") is rejected.
        if (exponentDigits == 0 || i < size)
            return std::nullopt;
    }
    double value = 0;
    // from_chars ignores the locale; "1e999" is out of range and gives nullopt.
    const auto [end, error] = std::from_chars(buffer, buffer + length, value);
    if (error != std::errc() || end != buffer + length || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// The time of one tag's inside ("mm:ss.xx"): exactly two numbers once empty
// parts are dropped.
std::optional<double> tagTime(QStringView inside) {
    QStringView parts[2];
    int count = 0;
    qsizetype start = 0;
    // The loop runs to size inclusive so the last part is closed at the end of the text.
    for (qsizetype i = 0; i <= inside.size(); ++i) {
        if (i < inside.size() && inside[i] != u':')
            continue;
        // Empty parts are skipped, so ":01:02" still reads as 01 and 02, while a third non-empty
        // part, as in "01:02:03", rejects the tag.
        if (i > start) {
            if (count == 2)
                return std::nullopt;
            parts[count++] = inside.sliced(start, i - start);
        }
        start = i + 1;
    }
    if (count != 2)
        return std::nullopt;
    const std::optional<double> minutes = decimalNumber(parts[0]);
    const std::optional<double> seconds = decimalNumber(parts[1]);
    if (!minutes || !seconds)
        return std::nullopt;
    // Example: "01:02.50" gives 1 * 60 + 2.5 = 62.5. A huge minute count can overflow here, hence
    // the check.
    const double time = *minutes * 60 + *seconds;
    if (!std::isfinite(time))
        return std::nullopt;
    return time;
}

std::optional<QString> nonEmptyString(const QJsonObject& object, QLatin1String key) {
    const QJsonValue value = object.value(key);
    // Null, numeric or missing values all count as absent.
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString percentEncoded(const QString& value) {
    // toPercentEncoding returns ASCII only, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::optional<QUrl> endpoint(const QUrl& base, QLatin1String path,
                             std::initializer_list<std::pair<QLatin1String, QString>> items) {
    // Without a host or with a scheme other than http or https, no address is built and the lookup
    // skips this request.
    if (!base.isValid() || base.host().isEmpty())
        return std::nullopt;
    if (base.scheme() != QLatin1String("https") && base.scheme() != QLatin1String("http"))
        return std::nullopt;
    QUrl url = base;
    QString basePath = base.path();
    // Trailing slashes go so that a base path "/base/" joins as "/base/api/get", not
    // "/base//api/get".
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);
    // Every reserved character is escaped, "+" and "&" included, so titles
    // such as "C++ & Me" reach the service as written.
    QString query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty())
            query += u'&';
        query += key + u'=' + percentEncoded(value);
    }
    // The query is already percent-encoded; StrictMode keeps those escapes as given.
    url.setQuery(query, QUrl::StrictMode);
    // Any fragment carried by the base address is dropped.
    url.setFragment({});
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

QList<LyricLine> Lyrics::parseLRC(QStringView text) {
    QList<LyricLine> lines;
    forEachPiece(text, [&lines](QStringView piece) {
        const qsizetype firstEntry = lines.size();
        qsizetype position = 0;
        // Only tags at the start of a line count. "[00:12.00][00:45.00]Chorus" gives two lines
        // with the same words.
        while (position < piece.size() && piece[position] == u'[') {
            const qsizetype close = piece.indexOf(u']', position + 1);
            // An unclosed bracket ends the tag scan, and the rest of the piece becomes the words.
            if (close < 0)
                break;
            const std::optional<double> time = tagTime(piece.sliced(position + 1, close - position - 1));
            // A tag that is not a time, such as "[ar:Name]", is stepped over without a line. Past
            // maximumLines, tags are still read but their lines are dropped.
            if (time && lines.size() < maximumLines)
                lines.append(LyricLine{0, *time, {}});
            position = close + 1;
        }
        // Pieces without a timed tag, such as metadata or untagged text, add nothing.
        if (lines.size() == firstEntry)
            return;
        const QString words = trimSpacesAndTabs(piece.sliced(position)).toString();
        for (qsizetype i = firstEntry; i < lines.size(); ++i)
            lines[i].text = words;
    });
    // The stable sort keeps lines with equal times in file order, and ids are set after sorting so
    // each id equals its position.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LyricLine& a, const LyricLine& b) { return a.time < b.time; });
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].id = int(i);
    return lines;
}

std::optional<Lyrics::Found> Lyrics::parse(const QJsonObject& object) {
    // Synced text that yields no timed line falls through to the plain lyrics.
    if (const std::optional<QString> synced = nonEmptyString(object, QLatin1String("syncedLyrics"))) {
        QList<LyricLine> lines = parseLRC(*synced);
        if (!lines.isEmpty())
            return Found{Status::synced, std::move(lines)};
    }
    const std::optional<QString> plain = nonEmptyString(object, QLatin1String("plainLyrics"));
    // With neither field, requestGet goes on to the search and chooseFromSearch skips the entry.
    if (!plain)
        return std::nullopt;
    QList<LyricLine> lines;
    forEachPiece(*plain, [&lines](QStringView piece) {
        // Plain lines all carry time 0, and empty ones stay in as instrumental gaps.
        if (lines.size() < maximumLines)
            lines.append(LyricLine{int(lines.size()), 0, trimSpacesAndTabs(piece).toString()});
    });
    return Found{Status::plain, std::move(lines)};
}

QString Lyrics::shortenTitle(const QString& title) {
    QString shortened = title;
    // The separators cut in turn: "Song (Live) - Remix" becomes "Song (Live)" and then "Song".
    for (const QLatin1String separator : {QLatin1String(" - "), QLatin1String(" ("), QLatin1String(" [")}) {
        const qsizetype at = shortened.indexOf(separator);
        if (at >= 0)
            shortened.truncate(at);
    }
    return shortened;
}

Lyrics::Found Lyrics::chooseFromSearch(const QByteArray& body, double duration) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    QList<QJsonObject> results;
    if (document.isArray()) {
        for (const QJsonValue value : document.array()) {
            if (value.isObject())
                results.append(value.toObject());
        }
    }
    // A duration of zero or less skips the filter. For a song of 200 s, a listed 203 s is close
    // and 205 s is not.
    if (duration > 0) {
        QList<QJsonObject> close;
        for (const QJsonObject& result : results) {
            const QJsonValue length = result.value(QLatin1String("duration"));
            if (length.isDouble() && std::abs(length.toDouble() - duration) < 4)
                close.append(result);
        }
        // A song whose listed length is off still deserves its lyrics.
        if (!close.isEmpty())
            results = std::move(close);
    }
    std::optional<Found> first;
    for (const QJsonObject& result : results) {
        std::optional<Found> found = parse(result);
        if (!found)
            continue;
        // The first synced entry wins at once; otherwise the first plain one is used; otherwise
        // Found{} with status none.
        if (found->status == Status::synced)
            return *found;
        if (!first)
            first = std::move(found);
    }
    return first.value_or(Found{});
}

double Lyrics::retryAfterSeconds(const QByteArray& header) {
    const QString text = QString::fromLatin1(header.trimmed());
    // Only a number of seconds is understood; a date or any other text means 60. Example: "1"
    // becomes 5, "86400" becomes 3600 and "-3" becomes 5.
    const double seconds = decimalNumber(text).value_or(60);
    return std::clamp(seconds, 5.0, 3600.0);
}

std::optional<QUrl> Lyrics::getAddress(const QUrl& base, const QString& title, const QString& artist,
                                       const QString& album, double duration) {
    // Beyond this a double no longer rounds to a whole number worth sending.
    if (!std::isfinite(duration) || std::abs(duration) > 1e15)
        return std::nullopt;
    // Rounded to whole seconds: 215.6 is sent as "216".
    const QString seconds = QString::number(static_cast<long long>(std::round(duration)));
    // All four fields are sent, even when empty.
    return endpoint(base, QLatin1String("/api/get"),
                    {{QLatin1String("track_name"), title},
                     {QLatin1String("artist_name"), artist},
                     {QLatin1String("album_name"), album},
                     {QLatin1String("duration"), seconds}});
}

std::optional<QUrl> Lyrics::searchAddress(const QUrl& base, const QString& title, const QString& artist) {
    // The search sends only title and artist, with no album or duration, so the duration match is
    // done locally in chooseFromSearch.
    return endpoint(base, QLatin1String("/api/search"),
                    {{QLatin1String("track_name"), title}, {QLatin1String("artist_name"), artist}});
}
