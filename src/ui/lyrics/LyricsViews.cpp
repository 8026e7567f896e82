// SPDX-License-Identifier: GPL-3.0-or-later
#include "LyricsViews.h"

#include <algorithm>

namespace LyricsViews {

Pane pane(bool lyricsOn, const QString& title, Lyrics::Status status) {
    // The order decides priority: lyrics being off wins over everything, then a missing title, and
    // only then the lookup status.
    if (!lyricsOn)
        return Pane::off;
    if (title.isEmpty())
        return Pane::noSong;
    switch (status) {
    case Lyrics::Status::synced:
        return Pane::synced;
    case Lyrics::Status::plain:
        return Pane::plain;
    case Lyrics::Status::none:
        return Pane::none;
    case Lyrics::Status::unreachable:
        return Pane::unreachable;
    case Lyrics::Status::idle:
    // Idle and loading both fall through to looking.
    case Lyrics::Status::loading:
        break;
    }
    return Pane::looking;
}

QString message(Pane pane, const QString& serviceName) {
    switch (pane) {
    case Pane::off:
        return QStringLiteral(
                   "Lyrics are off. To find them, Tobrin sends the song's title, artist, album and "
                   "length to ") +
               serviceName +
               QStringLiteral(", a free lyrics database. You can turn this off again in Settings.");
    case Pane::noSong:
        return QStringLiteral("Play a song to see its words.");
    case Pane::none:
        return QStringLiteral("No lyrics found for this song.");
    case Pane::unreachable:
        return QStringLiteral("Couldn't reach ") + serviceName + QLatin1Char('.');
    case Pane::looking:
        return QStringLiteral("Looking for lyrics…");
    case Pane::synced:
    case Pane::plain:
        break;
    }
    // The panes that show lines have no message and get an empty string.
    return {};
}

// Example with index 5: id 5 gets size 16, bold and current; id 3 gets opacity 0.28; id 7 gets
// 0.5. With no index, every row gets 0.5.
RowStyle syncedRowStyle(int id, std::optional<int> index) {
    if (index && *index == id)
        return {16, true, true, 1};
    if (index && id < *index)
        return {14, false, false, 0.28};
    return {14, false, false, 0.5};
}

QString syncedRowText(const QString& text) {
    return text.isEmpty() ? QStringLiteral("♪") : text;
}

QString plainRowText(const QString& text) {
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

double centredOffset(double rowTop, double rowHeight, double viewHeight, double contentHeight) {
    // Example: a row at 300, 20 tall, in a view 200 tall gives 300 + 10 - 100 = 210; a row at 40
    // would give -50 and is clamped to 0.
    const double wanted = rowTop + rowHeight / 2 - viewHeight / 2;
    return std::clamp(wanted, 0.0, std::max(0.0, contentHeight - viewHeight));
}

} // namespace LyricsViews
