// SPDX-License-Identifier: GPL-3.0-or-later
#include "LyricRow.h"

#include "CurrentLyric.h"

#include <QHBoxLayout>

// The lyric line fills the row between 18-pixel side margins, white at size 12.5; the fixed 28
// height keeps the row steady as lines change.
LyricRow::LyricRow(const NowPlaying& music, const Lyrics& lyrics, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_line(new CurrentLyric(music, lyrics, clock, fontSize, Qt::white, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(sidePadding), 0, int(sidePadding), 0);
    layout->setSpacing(0);
    layout->addWidget(m_line);
    setFixedHeight(int(rowHeight));
}
