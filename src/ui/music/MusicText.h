// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QColor>
#include <QString>

// What the music surfaces of the card say and in which colour, from plain values.
namespace MusicText {

// "Nothing playing" stands in for an empty title.
QString title(const QString& title);
// The artist, else the album; an invitation to play something while nothing plays.
QString subtitle(const QString& title, const QString& artist, const QString& album);
// The media buttons work only while a song is there.
bool controlsEnabled(const QString& title);
inline constexpr double disabledOpacity = 0.35;
// The current lyric line shows in the music card only when it has something to follow.
bool showsLyricLine(bool lyricsActive, const QString& title, bool hasSynced);
// The colour of music elements: the album colour when allowed and known, else the accent.
QColor tint(bool artColor, const std::optional<QColor>& artTint, const QColor& accent);

} // namespace MusicText
