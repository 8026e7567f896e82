// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class CurrentLyric;
class Clock;
class Lyrics;
class NowPlaying;

// The row under the closed notch that shows the current lyric line. The
// closed view decides when it is there and fades it in and out.
class LyricRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr double rowHeight = 28;
    static constexpr double sidePadding = 18;
    static constexpr double fontSize = 12.5;

    LyricRow(const NowPlaying& music, const Lyrics& lyrics, const Clock& clock, QWidget* parent = nullptr);

    CurrentLyric& line() const { return *m_line; }

private:
    CurrentLyric* m_line;
};
