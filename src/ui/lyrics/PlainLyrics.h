// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/lyrics/LyricsScroll.h"

class Lyrics;

// Words without timing: a note that says so, then every line as it came,
// blank lines included, to scroll through by hand.
class PlainLyrics final : public LyricsScroll {
    Q_OBJECT

public:
    static QString note() { return QStringLiteral("These words are not timed to the music."); }

    explicit PlainLyrics(Lyrics& lyrics, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    Lyrics& m_lyrics;
};
