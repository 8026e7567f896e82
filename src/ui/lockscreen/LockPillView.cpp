// SPDX-License-Identifier: GPL-3.0-or-later
#include "LockPillView.h"

#include "core/nowplaying/NowPlaying.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "core/timer/TimerModel.h"
#include "platform/Clock.h"
#include "platform/WindowSystem.h"
#include "ui/music/MusicText.h"
#include "ui/widgets/ArtView.h"
#include "ui/widgets/ControlButton.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/MiniBar.h"
#include "ui/widgets/Symbols.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace {

// Layout sizes in pixels; the song card's height comes from them as 2 × 14 + 58 = 86.
constexpr double padding = 14;
constexpr double rowSpacing = 14;
constexpr double artSize = 58;
constexpr double artRadius = 12;
constexpr double columnSpacing = 6;
constexpr double barHeight = 4;
constexpr double buttonWidth = 36;
constexpr double buttonHeight = 30;
// The chip is 18 wide of padding on each side of symbol, spacing and text, and 10 above and below
// the taller of symbol and text line.
constexpr double chipPaddingX = 18;
constexpr double chipPaddingY = 10;
constexpr double chipSpacing = 8;
constexpr double chipSymbolSize = 14;

QFont titleFont() {
    return Fonts::ui(14, QFont::DemiBold);
}
QFont subtitleFont() {
    return Fonts::ui(12);
}
QFont timerFont(double size) {
    return Fonts::ui(size, QFont::DemiBold);
}

double songHeight() {
    return 2 * padding + artSize;
}

} // namespace

// The title alone decides for a song: (true, true) gives song, (false, true) gives timer, (false,
// false) gives nothing.
LockPillView::Content LockPillView::contentFor(bool hasTitle, bool timerShown) {
    if (hasTitle)
        return Content::song;
    return timerShown ? Content::timer : Content::nothing;
}

// Each button's lambda holds music by reference, so music has to outlive the view; the buttons are
// children of this and go with it.
LockPillView::LockPillView(NowPlaying& music, TimerModel& timer, NotchState& state, const Clock& clock,
                           QWidget* parent)
    : QWidget(parent), m_music(music), m_timer(timer), m_state(state), m_clock(clock),
      m_previous(new ControlButton(
          QStringLiteral("backward.fill"), 13, [&music] { music.previous(); }, this)),
      m_playPause(new ControlButton(
          QStringLiteral("play.fill"), 18, [&music] { music.toggle(); }, this)),
      m_next(new ControlButton(
          QStringLiteral("forward.fill"), 13, [&music] { music.next(); }, this)) {
    // The size is fixed to the pill's size, and every rect below is laid out inside it, centred
    // horizontally.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    // Repaints twice a second keep the countdown and the progress bar moving; sync starts it only
    // while the view is visible and has content.
    m_tick.setInterval(500);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // Every song field, the timer and the colours all go through sync, which places the buttons,
    // reports a shape change and repaints.
    for (auto changed : {&NowPlaying::titleChanged, &NowPlaying::artistChanged, &NowPlaying::albumChanged,
                         &NowPlaying::artworkChanged, &NowPlaying::isPlayingChanged,
                         &NowPlaying::durationChanged, &NowPlaying::positionChanged})
        connect(&music, changed, this, &LockPillView::sync);
    connect(&timer, &TimerModel::changed, this, &LockPillView::sync);
    connect(&state, &NotchState::accentNameChanged, this, &LockPillView::sync);
    connect(&state, &NotchState::artColorChanged, this, &LockPillView::sync);
    // Runs once before any show so button visibility and m_shownGlass already match the model.
    sync();
}

LockPillView::Content LockPillView::content() const {
    // A paused countdown still counts as shown, since pausedLeft has a value while isRunning is
    // false.
    return contentFor(!m_music.title().isEmpty(), m_timer.isRunning() || m_timer.pausedLeft().has_value());
}

QRectF LockPillView::songRect() const {
    // Centred in the view: in a 460-wide view the 420-wide card starts at x 20, y 4.
    return {(width() - songWidth) / 2, topPadding, songWidth, songHeight()};
}

QRectF LockPillView::chipRect() const {
    const QFont font = timerFont(16);
    const double symbol = chipSymbolSize * Symbols::sizeScale;
    // The width follows the timer text measured now, so glassRect changes whenever that text's
    // width changes.
    const double textWidth = Fonts::tabularWidth(font, timerText());
    // The inner height is whichever is taller, the scaled symbol or the font's line height.
    const double inner = std::max(symbol, QFontMetricsF(font).height());
    const double chipWidth = chipPaddingX + symbol + chipSpacing + textWidth + chipPaddingX;
    return {(width() - chipWidth) / 2, topPadding, chipWidth, inner + 2 * chipPaddingY};
}

QRectF LockPillView::glassRect() const {
    switch (content()) {
    case Content::song:
        return songRect();
    case Content::timer:
        return chipRect();
    case Content::nothing:
        break;
    }
    // With nothing to show the rect is empty, which applyShape turns into an empty path and
    // region.
    return {};
}

double LockPillView::textLeft() const {
    // With the constants this is 14 + 58 + 14 = 86 past the card's left edge.
    return songRect().left() + padding + artSize + rowSpacing;
}

double LockPillView::textRight() const {
    // The three buttons and a gap stay clear on the right: 3 × 36 + 14 = 122 in from the card's
    // inner right edge.
    const double right = songRect().right() - padding - 3 * buttonWidth - rowSpacing;
    // Without a running or paused timer the text may run up to the buttons; otherwise the small
    // timer's width plus 8 is taken off too.
    if (!m_timer.isRunning() && !m_timer.pausedLeft())
        return right;
    // The timer sits at the end of the title's line.
    return right - Fonts::tabularWidth(timerFont(11), timerText()) - 8;
}

QString LockPillView::titleText() const {
    // The max with 0 keeps the elide width from going negative when the timer text leaves no room.
    return QFontMetricsF(titleFont())
        .elidedText(m_music.title(), Qt::ElideRight, std::max(0.0, textRight() - textLeft()));
}

QString LockPillView::subtitleText() const {
    // An empty artist falls back to the album; with both empty the line is empty.
    const QString subtitle = m_music.artist().isEmpty() ? m_music.album() : m_music.artist();
    return QFontMetricsF(subtitleFont())
        .elidedText(subtitle, Qt::ElideRight, std::max(0.0, textRight() - textLeft()));
}

QString LockPillView::timerText() const {
    // The time left is taken at the clock's now and formatted by TimerModel::clock.
    return TimerModel::clock(m_timer.remaining(m_clock.now()));
}

QColor LockPillView::timerColor() const {
    // A running timer uses the accent colour; a paused one is drawn in 60% white.
    return m_timer.isRunning() ? m_state.accent() : Theme::white(0.6f);
}

double LockPillView::progress() const {
    const double duration = m_music.duration();
    // No duration gives an empty bar instead of a division; a position past the end clamps to 1,
    // so 200 s into a 180 s song fills it.
    if (duration <= 0)
        return 0;
    return std::clamp(m_music.elapsed(m_clock.now()) / duration, 0.0, 1.0);
}

QString LockPillView::timerSymbol() const {
    // Outside a focus round the plain timer symbol; inside one, the break and the work phase each
    // get their own.
    if (!m_timer.focusRound())
        return QStringLiteral("timer");
    return m_timer.focusBreak() ? QStringLiteral("cup.and.saucer.fill")
                                : QStringLiteral("brain.head.profile");
}

void LockPillView::sync() {
    const bool song = content() == Content::song;
    const QRectF card = songRect();
    // The buttons sit flush with the card's inner right padding, centred vertically, each 36 to
    // the right of the one before.
    const double buttonsLeft = card.right() - padding - 3 * buttonWidth;
    const double buttonsTop = card.center().y() - buttonHeight / 2;
    double buttonLeft = buttonsLeft;
    // Buttons are placed even while hidden, so they already sit right when a song appears.
    for (ControlButton* button : {m_previous, m_playPause, m_next}) {
        button->setVisible(song);
        button->setGeometry(QRectF(buttonLeft, buttonsTop, buttonWidth, buttonHeight).toRect());
        buttonLeft += buttonWidth;
    }
    m_playPause->setIcon(m_music.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    // shapeChanged fires only when the rectangle really differs, so the panel reshapes its window
    // only on real changes.
    const QRectF glass = glassRect();
    if (glass != m_shownGlass) {
        m_shownGlass = glass;
        emit shapeChanged();
    }
    // The tick runs only while shown and drawing something; hideEvent stops it too.
    if (isVisible() && content() != Content::nothing)
        m_tick.start();
    else
        m_tick.stop();
    update();
}

void LockPillView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again, sync restarts the tick, which stayed stopped while hidden because isVisible was
    // false.
    sync();
}

void LockPillView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
}

void LockPillView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (content()) {
    case Content::song:
        paintSong(painter, songRect());
        break;
    case Content::timer:
        paintTimerChip(painter, chipRect());
        break;
    case Content::nothing:
        break;
    }
}

void LockPillView::paintGlass(QPainter& painter, const QRectF& rect, double radius) const {
    // A soft shadow 6 below, then a dark translucent body with a faint rim.
    painter.save();
    painter.setPen(Qt::NoPen);
    // Six rounded rects at alpha 10, each 2 larger per side than the last and all shifted 6 down,
    // stack into a shadow darkest near the body and reaching 10 beyond it.
    for (int ring = 0; ring < 6; ++ring) {
        const double grow = 2.0 * ring;
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(rect.adjusted(-grow, -grow + 6, grow, grow + 6), radius + grow,
                                radius + grow);
    }
    painter.setBrush(QColor(22, 22, 26, 225));
    painter.drawRoundedRect(rect, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::white(0.18f), 0.5));
    // The rim is inset by 0.25, half its 0.5 pen width, so the stroke lies just inside the body's
    // edge.
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
    painter.restore();
}

void LockPillView::paintSong(QPainter& painter, const QRectF& card) const {
    paintGlass(painter, card, songRadius);
    const QRectF art(card.left() + padding, card.center().y() - artSize / 2, artSize, artSize);
    ArtView::paint(painter, art, m_music.artwork(), artRadius);

    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    const double left = textLeft();
    // This is the column end without the timer's share, so the timer is right-aligned against it
    // and the bar runs the full width up to the buttons.
    const double right = card.right() - padding - 3 * buttonWidth - rowSpacing;
    // Title line, a 1-pixel gap, subtitle line, 6 spacing and the 4-high bar, centred as a block
    // in the card.
    const double columnHeight =
        titleMetrics.height() + 1 + subtitleMetrics.height() + columnSpacing + barHeight;
    double y = card.center().y() - columnHeight / 2;
    // The timer shares the title's baseline, so both read as one line.
    const double baseline = y + titleMetrics.ascent();
    if (m_timer.isRunning() || m_timer.pausedLeft()) {
        const QFont font = timerFont(11);
        const QString text = timerText();
        painter.setPen(timerColor());
        Fonts::drawTabular(painter, QPointF(right - Fonts::tabularWidth(font, text), baseline), font, text);
    }
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    painter.drawText(QPointF(left, baseline), titleText());
    y += titleMetrics.height() + 1;
    painter.setFont(subtitleFont());
    painter.setPen(Theme::white(0.7f));
    painter.drawText(QPointF(left, y + subtitleMetrics.ascent()), subtitleText());
    y += subtitleMetrics.height() + columnSpacing;
    // The bar's colour is picked from the art colour, the song's own tint and the accent.
    const QColor tint = MusicText::tint(m_state.artColor(), m_music.artTint(), m_state.accent());
    MiniBar::paint(painter, QRectF(left, y, right - left, barHeight), progress(), tint);
}

void LockPillView::paintTimerChip(QPainter& painter, const QRectF& chip) const {
    paintGlass(painter, chip, chipRadius);
    const double symbol = chipSymbolSize * Symbols::sizeScale;
    // The symbol box is centred vertically, 18 in from the chip's left edge.
    const QRectF symbolRect(chip.left() + chipPaddingX, chip.center().y() - symbol / 2, symbol, symbol);
    Symbols::draw(painter, symbolRect, timerSymbol(), chipSymbolSize, m_state.accent());
    const QFont font = timerFont(16);
    const QFontMetricsF metrics(font);
    // Centre minus half the line height plus ascent puts the font's line box centred on the chip.
    const double baseline = chip.center().y() - metrics.height() / 2 + metrics.ascent();
    painter.setPen(timerColor());
    Fonts::drawTabular(painter, QPointF(symbolRect.right() + chipSpacing, baseline), font, timerText());
}

// Frameless, on top, left alone by the X11 window manager and never focused; the view is its only
// child and sets its fixed size.
LockPillPanel::LockPillPanel(NowPlaying& music, TimerModel& timer, NotchState& state, const Clock& clock,
                             WindowSystem& windowSystem)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      m_windowSystem(windowSystem), m_view(new LockPillView(music, timer, state, clock, this)) {
    setWindowTitle(QStringLiteral("Tobrin lock-screen music"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(m_view->size());
    connect(m_view, &LockPillView::shapeChanged, this, &LockPillPanel::applyShape);
}

void LockPillPanel::showAt(const QRectF& frame) {
    // winId creates the native window, so windowHandle exists when applyShape runs below.
    winId();
    setGeometry(frame.toAlignedRect());
    // The input and bounding regions are set before show maps the window.
    applyShape();
    show();
    raise();
}

void LockPillPanel::hidePill() {
    hide();
}

void LockPillPanel::applyShape() {
    QWindow* window = windowHandle();
    // Before the native window exists there is nothing to shape; showAt creates it first.
    if (!window)
        return;
    const auto id = static_cast<std::uintptr_t>(window->winId());
    const double ratio = window->devicePixelRatio();
    const QRectF glass = m_view->glassRect();
    QPainterPath path;
    // The radius follows the content, so the window's outline matches the glass the view paints.
    const double radius = m_view->content() == LockPillView::Content::song ? LockPillView::songRadius
                                                                           : LockPillView::chipRadius;
    // With nothing showing the path stays empty, so the input region is empty and clicks pass
    // through the whole window.
    if (!glass.isEmpty())
        path.addRoundedRect(glass, radius, radius);
    const QRegion region = regionOfOutline(path, ratio);
    // Only the glass takes clicks; elsewhere they reach whatever is below.
    m_windowSystem.setInput(id, region);
    // Without a compositor every clear pixel would show black: the window is
    // cut to the glass. With one, the shadow around it stays.
    if (m_windowSystem.isComposited())
        m_windowSystem.setBounding(id, std::nullopt);
    else
        m_windowSystem.setBounding(id, region);
}
