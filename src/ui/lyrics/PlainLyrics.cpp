// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainLyrics.h"

#include "core/lyrics/Lyrics.h"
#include "core/state/Theme.h"
#include "ui/lyrics/LyricsViews.h"
#include "ui/widgets/Fonts.h"

PlainLyrics::PlainLyrics(Lyrics& lyrics, QWidget* parent) : LyricsScroll(parent), m_lyrics(lyrics) {
    // New lyrics are laid out again and shown from the top, without animating.
    connect(&lyrics, &Lyrics::changed, this, [this] {
        relayout();
        scrollTo(0, false);
    });
    relayout();
}

void PlainLyrics::relayout() {
    std::vector<Row> rows;
    // The note is always row 0, so lyric line k sits in row k + 1.
    rows.push_back({{}, note(), Fonts::ui(10, QFont::Medium), Theme::dim()});
    const QFont font = Fonts::ui(13, QFont::Medium);
    const QColor color = QColor::fromRgbF(1, 1, 1, 0.8f);
    for (const LyricLine& line : m_lyrics.lines())
        rows.push_back({{}, LyricsViews::plainRowText(line.text), font, color});
    setRows(std::move(rows), LyricsViews::plainPadding, LyricsViews::plainSpacing);
}

// setRows measures at the current width; after a resize the width no longer matches, so every row
// is measured and drawn again.
void PlainLyrics::resizeEvent(QResizeEvent* event) {
    LyricsScroll::resizeEvent(event);
    relayout();
}
