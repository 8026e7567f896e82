// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/lyrics/Lyrics.h"

#include <optional>

#include <QColor>
#include <QString>

// What the lyrics tab shows, decided from plain values.
namespace LyricsViews {

enum class Pane { off, noSong, synced, plain, none, unreachable, looking };

Pane pane(bool lyricsOn, const QString& title, Lyrics::Status status);
// The message of a pane that shows one; empty for the panes that show lines.
QString message(Pane pane, const QString& serviceName);

// How a row of timed lyrics looks: the current line large, bold and tinted;
// lines already sung faded further than the ones to come.
struct RowStyle {
    double size = 14;
    bool bold = false;
    bool current = false;
    double opacity = 0.5; // of white, for the other lines
};
RowStyle syncedRowStyle(int id, std::optional<int> index);
// A line without words (an instrumental gap) shows a note.
QString syncedRowText(const QString& text);
// Blank rows keep their height in untimed lyrics.
QString plainRowText(const QString& text);

// The scroll offset that puts a row's middle at the view's middle, kept
// within the content.
double centredOffset(double rowTop, double rowHeight, double viewHeight, double contentHeight);

inline constexpr double syncedPadding = 62;
inline constexpr double syncedSpacing = 9;
inline constexpr double plainPadding = 20;
inline constexpr double plainSpacing = 6;
inline constexpr int tickMilliseconds = 250;
inline constexpr int scrollMilliseconds = 400;

} // namespace LyricsViews
