// SPDX-License-Identifier: GPL-3.0-or-later
#include "SyncedLyrics.h"

#include "core/lyrics/Lyrics.h"
#include "core/nowplaying/NowPlaying.h"
#include "core/state/Theme.h"
#include "platform/Clock.h"
#include "ui/lyrics/LyricsViews.h"
#include "ui/widgets/Fonts.h"

#include <QMouseEvent>

SyncedLyrics::SyncedLyrics(Lyrics& lyrics, NowPlaying& music, const Clock& clock, QWidget* parent)
    : LyricsScroll(parent), m_lyrics(lyrics), m_music(music), m_clock(clock), m_tint(Theme::amber()) {
    setToolTip(QStringLiteral("Click a line to jump to it"));
    setCursor(Qt::PointingHandCursor);
    // The timer starts in showEvent and stops in hideEvent, so lines are looked up only while the
    // view is shown.
    m_tick.setInterval(LyricsViews::tickMilliseconds);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &SyncedLyrics::tick);
    connect(&lyrics, &Lyrics::changed, this, &SyncedLyrics::linesChanged);
    relayout();
}

void SyncedLyrics::setTint(const QColor& tint) {
    // The same tint is skipped, so nothing is laid out again when sync() passes an unchanged
    // colour.
    if (tint == m_tint)
        return;
    m_tint = tint;
    relayout();
}

std::optional<int> SyncedLyrics::lookUp() const {
    // The line index comes from the lyrics model for the elapsed time at the clock's current time;
    // no index leaves every row in the upcoming style.
    return m_lyrics.index(m_music.elapsed(m_clock.now()));
}

void SyncedLyrics::relayout() {
    std::vector<Row> rows;
    const QList<LyricLine>& lines = m_lyrics.lines();
    rows.reserve(std::size_t(lines.size()));
    for (const LyricLine& line : lines) {
        const LyricsViews::RowStyle style = LyricsViews::syncedRowStyle(line.id, m_index);
        // The current row takes the tint with its own alpha; the others are white at the style's
        // opacity.
        QColor color = style.current ? m_tint : QColor(Qt::white);
        if (!style.current)
            color.setAlphaF(float(style.opacity));
        rows.push_back({{},
                        LyricsViews::syncedRowText(line.text),
                        Fonts::ui(style.size, style.bold ? QFont::Bold : QFont::Medium),
                        color});
    }
    setRows(std::move(rows), LyricsViews::syncedPadding, LyricsViews::syncedSpacing);
}

void SyncedLyrics::linesChanged() {
    // Lines and index change together, so the view jumps to the current line without animating.
    m_index = lookUp();
    relayout();
    if (m_index)
        scrollTo(centringOffset(*m_index), false);
}

void SyncedLyrics::tick() {
    const std::optional<int> index = lookUp();
    // Unchanged index returns early, so the four lookups a second lay rows out again only when the
    // line actually changes.
    if (index == m_index)
        return;
    m_index = index;
    relayout();
    if (m_index)
        scrollTo(centringOffset(*m_index), true);
}

void SyncedLyrics::showEvent(QShowEvent* event) {
    LyricsScroll::showEvent(event);
    // Reappearing shows the right line in the middle at once.
    linesChanged();
    m_tick.start();
}

void SyncedLyrics::hideEvent(QHideEvent* event) {
    LyricsScroll::hideEvent(event);
    m_tick.stop();
}

// New width changes the row heights, so the current line is centred again at once.
void SyncedLyrics::resizeEvent(QResizeEvent* event) {
    LyricsScroll::resizeEvent(event);
    relayout();
    if (m_index)
        scrollTo(centringOffset(*m_index), false);
}

void SyncedLyrics::mousePressEvent(QMouseEvent* event) {
    // Only a left-button press remembers a row; any other button clears it.
    m_pressedRow = event->button() == Qt::LeftButton ? rowAt(event->position()) : -1;
}

void SyncedLyrics::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    // A click counts only when the left button is released over the same row it was pressed on;
    // dragging off the row cancels the seek.
    if (pressed < 0 || event->button() != Qt::LeftButton || rowAt(event->position()) != pressed)
        return;
    const QList<LyricLine>& lines = m_lyrics.lines();
    // Checked against the line count, since the lines may have changed between press and release.
    if (pressed < lines.size())
        m_music.seek(lines[pressed].time);
}
