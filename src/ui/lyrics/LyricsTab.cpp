// SPDX-License-Identifier: GPL-3.0-or-later
#include "LyricsTab.h"

#include "core/Models.h"
#include "core/lyrics/Lyrics.h"
#include "core/nowplaying/NowPlaying.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "core/update/MakerSite.h"
#include "ui/lyrics/PlainLyrics.h"
#include "ui/lyrics/SyncedLyrics.h"
#include "ui/music/MediaControls.h"
#include "ui/music/MusicText.h"
#include "ui/open/OpenCard.h"
#include "ui/widgets/ArtView.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/Symbols.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int leftWidth = 132;
constexpr int rowSpacing = 18;
// Shared by the label's fixed width and by the measurement in sync(), so the two always wrap the
// text at the same width.
constexpr int messageWidth = 360;

// The quote symbol above a message.
class QuoteSymbol final : public QWidget {
public:
    // A fixed size lets the message stack centre the symbol without asking for a size hint.
    explicit QuoteSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(40, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn dim, at size 22, inside the widget's whole rectangle.
        Symbols::draw(painter, rect(), QStringLiteral("quote.bubble"), 22, Theme::dim());
    }
};

} // namespace

LyricsTab::LyricsTab(NowPlaying& music, Lyrics& lyrics, NotchState& state, const Clock& clock,
                     QWidget* parent)
    : QWidget(parent), m_music(music), m_lyrics(lyrics), m_state(state), m_art(new ArtView(74, 12)),
      m_title(new ElidedLabel(Fonts::ui(12, QFont::DemiBold), Qt::white)),
      m_artist(new ElidedLabel(Fonts::ui(11), Theme::dim())),
      m_controls(new MediaControls(music, {12, 16, 2})), m_message(new QWidget), m_messageText(new QLabel),
      m_messageButtons(new QWidget), m_turnOn(new PillButton(QStringLiteral("Turn on lyrics"), true)),
      m_privacy(new PillButton(QStringLiteral("Privacy"), false)),
      m_retry(new PillButton(QStringLiteral("Retry"), true)),
      m_synced(new SyncedLyrics(lyrics, music, clock)), m_plain(new PlainLyrics(lyrics)) {
    m_title->setAlignment(Qt::AlignHCenter);
    m_artist->setAlignment(Qt::AlignHCenter);

    // The left column has a fixed width; the stretches above and below centre the art, names and
    // controls vertically.
    auto* left = new QWidget;
    left->setFixedWidth(leftWidth);
    auto* leftStack = new QVBoxLayout(left);
    leftStack->setContentsMargins(0, 0, 0, 0);
    leftStack->setSpacing(6);
    leftStack->addStretch();
    leftStack->addWidget(m_art, 0, Qt::AlignHCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(m_title);
    names->addWidget(m_artist);
    leftStack->addLayout(names);
    leftStack->addWidget(m_controls);
    leftStack->addStretch();

    m_messageText->setFont(Fonts::ui(12, QFont::Medium));
    m_messageText->setWordWrap(true);
    m_messageText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A fixed width lets the layout ask the wrapped text for its real height.
    m_messageText->setFixedWidth(messageWidth);
    QPalette dim = m_messageText->palette();
    dim.setColor(QPalette::WindowText, Theme::dim());
    m_messageText->setPalette(dim);
    auto* buttonRow = new QHBoxLayout(m_messageButtons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    buttonRow->addWidget(m_turnOn);
    buttonRow->addWidget(m_privacy);
    buttonRow->addWidget(m_retry);
    auto* messageStack = new QVBoxLayout(m_message);
    messageStack->setContentsMargins(0, 0, 0, 0);
    messageStack->setSpacing(8);
    messageStack->addStretch();
    messageStack->addWidget(new QuoteSymbol(m_message), 0, Qt::AlignHCenter);
    messageStack->addWidget(m_messageText, 0, Qt::AlignHCenter);
    messageStack->addWidget(m_messageButtons, 0, Qt::AlignHCenter);
    messageStack->addStretch();

    auto* right = new QWidget;
    // The message pane is added first, so it is the page shown until sync() picks another.
    auto* panes = new QStackedLayout(right);
    panes->addWidget(m_message);
    panes->addWidget(m_synced);
    panes->addWidget(m_plain);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    row->addWidget(left);
    // Stretch factor 1 gives the lyrics side every unit of width that the fixed left column
    // leaves.
    row->addWidget(right, 1);

    // This only changes the state; the state's lyricsOnChanged signal then runs sync(), which
    // switches the pane.
    connect(m_turnOn, &QAbstractButton::clicked, this, [this] { m_state.setLyricsOn(true); });
    connect(m_retry, &QAbstractButton::clicked, &m_lyrics, &Lyrics::retry);
    connect(m_privacy, &QAbstractButton::clicked, this,
            [] { QDesktopServices::openUrl(MakerSite::address(QStringLiteral("/privacy"))); });
    // Each of the three NowPlaying signals runs the same sync().
    for (auto changed : {&NowPlaying::titleChanged, &NowPlaying::artistChanged, &NowPlaying::artworkChanged})
        connect(&music, changed, this, &LyricsTab::sync);
    connect(&lyrics, &Lyrics::changed, this, &LyricsTab::sync);
    connect(&state, &NotchState::lyricsOnChanged, this, &LyricsTab::sync);
    connect(&state, &NotchState::artColorChanged, this, &LyricsTab::sync);
    connect(&state, &NotchState::accentNameChanged, this, &LyricsTab::sync);
    // Run once so a new tab already shows the right pane, names and colours before any signal
    // fires.
    sync();
}

LyricsViews::Pane LyricsTab::pane() const {
    return LyricsViews::pane(m_state.lyricsOn(), m_music.title(), m_lyrics.status());
}

QString LyricsTab::messageText() const {
    return m_messageText->text();
}

// Every change runs the whole of this method, which reads all its values fresh from the models, so
// calling it more than once gives the same result.
void LyricsTab::sync() {
    const QString title = m_music.title();
    m_art->setImage(m_music.artwork());
    m_title->setText(MusicText::title(title));
    m_artist->setText(m_music.artist());
    const QColor accent = m_state.accent();
    m_turnOn->setAccent(accent);
    m_privacy->setAccent(accent);
    m_retry->setAccent(accent);
    m_synced->setTint(MusicText::tint(m_state.artColor(), m_music.artTint(), accent));

    const LyricsViews::Pane now = pane();
    // Found through the lyrics view's parent, which is the page holder set up in the constructor;
    // this works only while m_synced stays in that stacked layout.
    auto* panes = static_cast<QStackedLayout*>(m_synced->parentWidget()->layout());
    switch (now) {
    // The two lyrics panes return early and leave the message pane's text and buttons as they
    // were.
    case LyricsViews::Pane::synced:
        panes->setCurrentWidget(m_synced);
        return;
    case LyricsViews::Pane::plain:
        panes->setCurrentWidget(m_plain);
        return;
    case LyricsViews::Pane::off:
    case LyricsViews::Pane::noSong:
    case LyricsViews::Pane::none:
    case LyricsViews::Pane::unreachable:
    case LyricsViews::Pane::looking:
        break;
    }
    // Example: while lyrics are loading the pane is looking, the text is "Looking for lyrics…",
    // and no buttons show.
    const QString message = LyricsViews::message(now, LyricsConfig::serviceName());
    m_messageText->setText(message);
    // Sized to the wrapped text here: a label inside a stacked page is not
    // asked for its height at its width, and would cut the last line.
    m_messageText->setFixedHeight(
        QFontMetrics(m_messageText->font())
            .boundingRect(QRect(0, 0, messageWidth, 10000), Qt::TextWordWrap | Qt::AlignHCenter, message)
            .height());
    // Off shows the turn-on and privacy buttons, unreachable shows only retry; for the other panes
    // the whole button row is hidden, so the layout gives it no space.
    m_turnOn->setVisible(now == LyricsViews::Pane::off);
    m_privacy->setVisible(now == LyricsViews::Pane::off);
    m_retry->setVisible(now == LyricsViews::Pane::unreachable);
    m_messageButtons->setVisible(now == LyricsViews::Pane::off || now == LyricsViews::Pane::unreachable);
    panes->setCurrentWidget(m_message);
}

// Builds the tab from the card's shared models and clock; the tab gets a parent when it is placed.
QWidget* makeLyricsTab(const CardParts& parts) {
    Models& models = parts.models;
    return new LyricsTab(models.music, models.lyrics, models.state, parts.clock);
}
