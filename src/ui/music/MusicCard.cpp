// SPDX-License-Identifier: GPL-3.0-or-later
#include "MusicCard.h"

#include "core/lyrics/Lyrics.h"
#include "core/nowplaying/NowPlaying.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "ui/lyrics/CurrentLyric.h"
#include "ui/music/MediaControls.h"
#include "ui/music/MusicText.h"
#include "ui/music/ProgressRow.h"
#include "ui/widgets/ArtView.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/Fonts.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The cover as a button without chrome of its own.
class CoverButton final : public QAbstractButton {
public:
    // With no focus policy, keyboard focus never lands on the cover, and the pointing cursor shows
    // that it takes clicks.
    explicit CoverButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Drawing nothing leaves the ArtView child as the whole picture, while the button underneath
    // still receives the clicks.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

// The media controls get {15, 22, 22}: previous and next at 15, play and pause at 22, and 22
// between them. The lyric, progress and controls widgets start without a parent and are adopted by
// the column's layout below.
MusicCard::MusicCard(NowPlaying& music, Lyrics& lyrics, NotchState& state, const Clock& clock,
                     QWidget* parent)
    : QWidget(parent), m_music(music), m_lyrics(lyrics), m_state(state), m_cover(new CoverButton(this)),
      m_art(new ArtView(coverSize, coverRadius, m_cover)), m_shadow(new QGraphicsDropShadowEffect(this)),
      m_title(new ElidedLabel(Fonts::ui(15, QFont::DemiBold), Qt::white)),
      m_subtitle(new ElidedLabel(Fonts::ui(12), Theme::dim())),
      m_lyric(new CurrentLyric(music, lyrics, clock, 12, Theme::amber())),
      m_progress(new ProgressRow(music, clock)), m_controls(new MediaControls(music, {15, 22, 22})) {
    // The button has the same fixed size as the art inside it, so the art fills the button exactly
    // and the click area matches the picture.
    m_cover->setFixedSize(coverSize, coverSize);
    m_cover->setToolTip(QStringLiteral("Open the player"));
    connect(m_cover, &QAbstractButton::clicked, this, [this] { m_music.openPlayer(); });
    m_shadow->setBlurRadius(14);
    m_shadow->setOffset(0, 4);
    // The shadow sits on the button, so it is cast around what the art child paints into it.
    m_cover->setGraphicsEffect(m_shadow);
    m_lyric->setAlignment(Qt::AlignLeft);

    auto* column = new QWidget(this);
    // The fixed height holds the column to the cover's scale. The stretch after the lyric takes
    // whatever height the labels leave, which keeps the progress row and the controls at the
    // bottom.
    column->setFixedHeight(columnHeight);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_title);
    stack->addSpacing(2);
    stack->addWidget(m_subtitle);
    stack->addSpacing(5);
    stack->addWidget(m_lyric);
    stack->addStretch();
    stack->addWidget(m_progress);
    stack->addWidget(m_controls);
    m_title->setParent(column);
    m_subtitle->setParent(column);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_cover, 0, Qt::AlignVCenter);
    row->addWidget(column, 1, Qt::AlignVCenter);

    // Any of these changes reruns the whole of sync, which rewrites every label and colour
    // together.
    for (auto changed : {&NowPlaying::titleChanged, &NowPlaying::artistChanged, &NowPlaying::albumChanged,
                         &NowPlaying::artworkChanged})
        connect(&music, changed, this, &MusicCard::sync);
    connect(&lyrics, &Lyrics::changed, this, &MusicCard::sync);
    connect(&state, &NotchState::lyricsOnChanged, this, &MusicCard::sync);
    connect(&state, &NotchState::artColorChanged, this, &MusicCard::sync);
    connect(&state, &NotchState::accentNameChanged, this, &MusicCard::sync);
    sync();
}

bool MusicCard::coverCastsShadow() const {
    return m_shadow->isEnabled();
}

// Rebuilds all shown text, art and tint from the current model values each time, so it does not
// matter which signal fired or in what order.
void MusicCard::sync() {
    const QString title = m_music.title();
    m_title->setText(MusicText::title(title));
    m_subtitle->setText(MusicText::subtitle(title, m_music.artist(), m_music.album()));
    m_art->setImage(m_music.artwork());
    // The shadow, the lyric and the progress fill all share one tint. It is the album colour only
    // while the album-colour setting is on and a colour is known; otherwise it is the accent.
    const QColor tint = MusicText::tint(m_state.artColor(), m_music.artTint(), m_state.accent());
    QColor shadow = tint;
    // At 0.35 alpha, the cover's glow is a soft wash of the tint rather than a solid edge.
    shadow.setAlphaF(0.35f);
    m_shadow->setColor(shadow);
    // With no artwork there is nothing to lift off the card, so the shadow is off;
    // coverCastsShadow reports this same flag.
    m_shadow->setEnabled(!m_music.artwork().isNull());
    m_lyric->setColor(tint);
    m_lyric->setVisible(MusicText::showsLyricLine(m_state.lyricsActive(), title, m_lyrics.hasSynced()));
    m_progress->setTint(tint);
}
