// SPDX-License-Identifier: GPL-3.0-or-later
#include "MusicText.h"

namespace MusicText {

QString title(const QString& title) {
    return title.isEmpty() ? QStringLiteral("Nothing playing") : title;
}

QString subtitle(const QString& title, const QString& artist, const QString& album) {
    if (title.isEmpty())
        return QStringLiteral("Play something and it shows up here");
    // With a title present, an empty artist falls back to the album. The album may be empty too,
    // which leaves the subtitle blank.
    return artist.isEmpty() ? album : artist;
}

bool controlsEnabled(const QString& title) {
    return !title.isEmpty();
}

bool showsLyricLine(bool lyricsActive, const QString& title, bool hasSynced) {
    return lyricsActive && !title.isEmpty() && hasSynced;
}

QColor tint(bool artColor, const std::optional<QColor>& artTint, const QColor& accent) {
    // Both conditions are needed. For example, artColor true with artTint nullopt still returns
    // the accent, and so does a known tint with artColor false.
    if (artColor && artTint)
        return *artTint;
    return accent;
}

} // namespace MusicText
