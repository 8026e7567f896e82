// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClosedView.h"

#include "core/Models.h"
#include "ui/lyrics/CurrentLyric.h"
#include "ui/lyrics/LyricRow.h"
#include "ui/notch/NotchInputs.h"
#include "ui/widgets/ArtView.h"
#include "ui/widgets/EQBars.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/MiniBar.h"
#include "ui/widgets/Symbols.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>

using namespace ClosedMetrics;

namespace {

// Half a second between repaints of the right slot while it counts down; each tick redraws only
// that slot's rectangle, and the text is read anew at paint time.
constexpr int countdownMilliseconds = 500;
constexpr int lyricFadeMilliseconds = 250;
constexpr int changeMilliseconds = 300;
// About sixty frames a second for a scrolling peek row; each frame repaints only the row's
// rectangle.
constexpr int scrollFrameMilliseconds = 16;

// Two slots show the same thing when at most a level or a colour differs:
// the bar slides and the colour changes in place instead of fading.
// A level bar's number follows its level, so it changes in place too.
bool sameContent(const Slot& a, const Slot& b) {
    // A level bar's number is never compared, so two level bars reading "40" and "55" count as the
    // same content; colour and fraction are not compared either.
    const bool sameText = a.text == b.text || a.kind == SlotKind::miniBar;
    return a.kind == b.kind && a.symbol == b.symbol && sameText && a.countdown == b.countdown;
}

// Only the two texts are compared, not the row kind or the peek token; sync checks the token on
// its own. Two absent rows match, and an absent row never matches a present one.
bool sameRow(const std::optional<Row>& a, const std::optional<Row>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->first == b->first && a->second == b->second);
}

// The effect starts disabled, so the child draws directly until a cross-fade needs it.
QGraphicsOpacityEffect* fadeable(QWidget* widget) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    effect->setEnabled(false);
    return effect;
}

// A child view's opacity during a change: fading in where it is the new
// content, out where it was the old; nothing when it takes no part.
std::optional<double> childOpacity(SlotKind kind, const Slot& shown, const Slot& leaving, double progress) {
    // The two shares add up. At progress 0.3, a child that is only the new content gets 0.3, one
    // that is only the old gets 0.7, and one that is both gets 1.0.
    if (shown.kind != kind && leaving.kind != kind)
        return std::nullopt;
    return (shown.kind == kind ? progress : 0) + (leaving.kind == kind ? 1 - progress : 0);
}

// No opacity, or one of at least 0.999, turns the effect off, so a child at rest is drawn without
// the offscreen step.
void setChildOpacity(QGraphicsOpacityEffect* effect, std::optional<double> opacity) {
    // The effect draws through an offscreen picture; only pay for it while fading.
    const bool fading = opacity && *opacity < 0.999;
    if (fading)
        effect->setOpacity(std::clamp(*opacity, 0.0, 1.0));
    if (effect->isEnabled() != fading)
        effect->setEnabled(fading);
}

} // namespace

// Members are initialised in the header's declaration order, which builds each child view before
// the opacity effect made from it.
ClosedView::ClosedView(NotchInputs& inputs, QWidget* parent)
    : QWidget(parent), m_inputs(inputs), m_art(new ArtView(artSize, artRadius, this)),
      m_bars(new EQBars({5.1, 7.3, 4.2, 6.4}, {0, 1.3, 2.1, 0.6}, inputs.clock(), this)),
      m_bar(new MiniBar(this)),
      m_lyric(new LyricRow(inputs.sources().music, inputs.sources().lyrics, inputs.clock(), this)),
      m_lyricOpacity(new QGraphicsOpacityEffect(m_lyric)), m_artOpacity(fadeable(m_art)),
      m_barsOpacity(fadeable(m_bars)), m_barOpacity(fadeable(m_bar)) {
    // The closed notch only draws; mouse events pass through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every child starts hidden; the sync at the end shows those the current slots and row need.
    m_art->hide();
    m_bars->hide();
    m_bar->hide();
    m_lyric->hide();
    // The lyric row keeps its own effect and fade, apart from the slot cross-fade, because it
    // follows the lyric facts rather than a slot change.
    m_lyric->setGraphicsEffect(m_lyricOpacity);
    m_lyricOpacity->setEnabled(false);
    m_lyricFade.setDuration(lyricFadeMilliseconds);
    m_lyricFade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_lyricFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_lyricOpacity->setOpacity(value.toDouble()); });
    // A row that was fading out is hidden only now that it has reached zero; a row fading in stays
    // shown.
    connect(&m_lyricFade, &QVariantAnimation::finished, this, [this] {
        // The effect draws through an offscreen picture; drop it once the row stands still.
        m_lyricOpacity->setEnabled(false);
        if (!m_lyricShown)
            m_lyric->hide();
    });
    // Slot contents and peek rows cross-fade while the shape springs to its new size.
    m_change.setDuration(changeMilliseconds);
    m_change.setEasingCurve(QEasingCurve::InOutQuad);
    // The animated value runs from 0 to 1 and is the progress that changeProgress reports and
    // paintEvent uses.
    m_change.setStartValue(0.0);
    m_change.setEndValue(1.0);
    // Each step updates the child effects and repaints the whole view, since both slots and the
    // row may be cross-fading.
    connect(&m_change, &QVariantAnimation::valueChanged, this, [this] {
        applyChildOpacity();
        update();
    });
    // Emptying m_leaving and syncing again hides the children that stayed visible only for
    // outgoing content.
    connect(&m_change, &QVariantAnimation::finished, this, [this] {
        m_leaving = {};
        sync();
    });
    m_scrollTick.setInterval(scrollFrameMilliseconds);
    // The tick repaints the row, then stops itself through updateScrolling once the row rests at
    // its end.
    connect(&m_scrollTick, &QTimer::timeout, this, [this] {
        update(rowRect().toAlignedRect());
        updateScrolling();
    });
    m_countdownTick.setInterval(countdownMilliseconds);
    // Only the right slot can count down, so only its rectangle is repainted.
    connect(&m_countdownTick, &QTimer::timeout, this, [this] { update(rightSlotRect().toAlignedRect()); });
    connect(&inputs, &NotchInputs::changed, this, &ClosedView::sync);
    sync();
}

ClosedFacts ClosedView::facts() const {
    const NotchSources& sources = m_inputs.sources();
    const NotchState& state = sources.state;
    const TimerModel& timer = sources.timer;
    const MusicValues music = m_inputs.music();
    ClosedFacts facts;
    facts.peek = state.peek();
    facts.live = m_inputs.live();
    facts.showMusic = state.showMusic();
    // Paused means not running while still holding time left; a timer that has finished or never
    // started is not paused.
    facts.timerPaused = !timer.isRunning() && timer.pausedLeft().has_value();
    // focusBreak stays empty outside a focus cycle, so false always means a work round.
    if (timer.focusRound())
        facts.focusBreak = timer.focusBreak();
    facts.accent = state.accent();
    facts.tint = m_inputs.tint();
    facts.title = music.title;
    facts.artist = music.artist;
    // Without a focus label the label is an empty string.
    facts.focusLabel = timer.focusLabel().value_or(QString());
    return facts;
}

bool ClosedView::slotsHaveRoom() const {
    // Decided from the size the notch heads for, not the size of this view,
    // which keeps room for contents that are still fading out.
    const NotchState& state = m_inputs.state();
    const double notchWidth = state.notchSize().width();
    // With a notch 180 wide and slots 46 wide, the closed width must reach 272; the 0.5 lets 271.5
    // count as well, so a value just short from rounding still shows the slots.
    return state.closedSize(m_inputs.live()).width() + 0.5 >= notchWidth + 2 * slotWidth;
}

// Slots and row hang from this view's middle, so they stay in place when the
// root view widens it for contents on their way out.
QRectF ClosedView::leftSlotRect() const {
    const QSizeF notch = m_inputs.state().notchSize();
    // With this view 400 wide and the notch 180 wide, the left slot spans 64 to 110 and the right
    // slot spans 290 to 336, each as tall as the notch.
    return {width() / 2.0 - notch.width() / 2 - slotWidth, 0, slotWidth, notch.height()};
}

QRectF ClosedView::rightSlotRect() const {
    const QSizeF notch = m_inputs.state().notchSize();
    return {width() / 2.0 + notch.width() / 2, 0, slotWidth, notch.height()};
}

QRectF ClosedView::rowRectFor(const Row& row, double rowWidth) const {
    const double top = m_inputs.state().notchSize().height();
    // The row sits right under the notch and is centred across the view; its height comes from its
    // kind.
    return {(width() - rowWidth) / 2.0, top, rowWidth, row.height()};
}

QRectF ClosedView::rowRect() const {
    // The rectangle comes from the current facts, not from m_shown, so it is the room the row is
    // heading for.
    const ClosedFacts now = facts();
    const double targetWidth = m_inputs.state().closedSize(now.live).width();
    return rowRectFor(rowBelow(now), targetWidth - 2 * rowPadding);
}

// Without room both slots stay empty. Only peek rows are placed in Shown; lyric rows belong to the
// LyricRow child. For a closed width of 300 the row gets 300 - 2·18 = 264.
ClosedView::Shown ClosedView::decide() const {
    const ClosedFacts now = facts();
    Shown shown;
    if (slotsHaveRoom()) {
        shown.left = leftSlot(now);
        shown.right = rightSlot(now);
    }
    const Row row = rowBelow(now);
    if (row.kind == RowKind::peek) {
        const NotchState& state = m_inputs.state();
        shown.row = row;
        shown.rowWidth = state.closedSize(now.live).width() - 2 * rowPadding;
        shown.peekToken = state.peekToken();
        shown.rowSeconds = state.peekSeconds();
    }
    return shown;
}

// At rest the value is 1, so paintEvent draws only the shown contents.
double ClosedView::changeProgress() const {
    if (m_change.state() != QAbstractAnimation::Running)
        return 1;
    return m_change.currentValue().toDouble();
}

// Any fade already under way is cut off: its outgoing contents are dropped, and the fade restarts
// from 0 with only the parts that now differ.
void ClosedView::startChange(const Shown& next) {
    // Only the parts that change fade; the others stay as they are.
    m_leaving = {};
    if (!sameContent(next.left, m_shown.left))
        m_leaving.left = m_shown.left;
    if (!sameContent(next.right, m_shown.right))
        m_leaving.right = m_shown.right;
    if (!sameRow(next.row, m_shown.row)) {
        m_leaving.row = m_shown.row;
        m_leaving.rowWidth = m_shown.rowWidth;
    }
    // Stopping first makes start run again from time zero, even when a fade is already running.
    m_change.stop();
    m_change.start();
}

void ClosedView::applyChildOpacity() {
    const double progress = changeProgress();
    // Cover art lives only in the left slot, and the moving bars and the level bar only in the
    // right one.
    setChildOpacity(m_artOpacity, childOpacity(SlotKind::art, m_shown.left, m_leaving.left, progress));
    setChildOpacity(m_barsOpacity, childOpacity(SlotKind::eqBars, m_shown.right, m_leaving.right, progress));
    setChildOpacity(m_barOpacity, childOpacity(SlotKind::miniBar, m_shown.right, m_leaving.right, progress));
}

void ClosedView::sync() {
    // decide reads the models; the result is compared with m_shown before it replaces it, which is
    // how startChange learns what is leaving.
    Shown next = decide();
    // A row keeps the moment it appeared while it stays; raised again, it scrolls again.
    const bool sameRowShows = sameRow(next.row, m_shown.row) && next.peekToken == m_shown.peekToken;
    // A new peek token with the same texts keeps the row without fading but resets its start time,
    // so its scroll runs again.
    next.rowSince = sameRowShows ? m_shown.rowSince : m_inputs.now();
    const bool changed = !sameContent(next.left, m_shown.left) || !sameContent(next.right, m_shown.right) ||
                         !sameRow(next.row, m_shown.row);
    // A hidden view does not fade; any running fade is dropped and the new contents take over at
    // once.
    if (changed && isVisible()) {
        startChange(next);
    } else if (changed) {
        m_change.stop();
        m_leaving = {};
    }
    m_shown = next;
    const Slot& left = m_shown.left;
    const Slot& right = m_shown.right;
    const Slot& leavingRight = m_leaving.right;

    // The cover stays visible while it fades out, but only a shown cover gets a new image, so an
    // outgoing cover keeps its old picture.
    m_art->setVisible(left.kind == SlotKind::art || m_leaving.left.kind == SlotKind::art);
    if (left.kind == SlotKind::art)
        m_art->setImage(m_inputs.music().artwork);

    m_bars->setVisible(right.kind == SlotKind::eqBars || leavingRight.kind == SlotKind::eqBars);
    // Bars that are fading out keep the colour of the slot they came from.
    m_bars->setColor(right.kind == SlotKind::eqBars ? right.color : leavingRight.color);
    m_bars->setPlaying(m_inputs.music().isPlaying);

    const bool showBar = right.kind == SlotKind::miniBar;
    // A bar that appears starts at its level, while one already showing moves to the new level in
    // place.
    if (showBar && !m_bar->isVisible())
        m_bar->jumpToFraction(right.fraction);
    m_bar->setVisible(showBar || leavingRight.kind == SlotKind::miniBar);
    if (showBar) {
        m_bar->setColor(right.color);
        m_bar->setFraction(right.fraction);
    }
    applyChildOpacity();
    // The lyric row follows the current facts on its own fade, whatever the slot change is doing.
    showLyric(rowBelow(facts()).kind == RowKind::lyric);
    place();
    updateTicking();
    updateScrolling();
    update();
}

// The elapsed time is counted from when the row appeared; without a row there is no offset.
double ClosedView::scrollOffset(const Shown& shown) const {
    if (!shown.row)
        return 0;
    const double overflow = fittedRow(*shown.row, shown.rowWidth).overflow;
    return RowScroll::offset(overflow, m_inputs.now() - shown.rowSince, shown.rowSeconds);
}

double ClosedView::rowScrollOffset() const {
    return scrollOffset(m_shown);
}

// The timer runs only while the view is visible and the row still has to move. It is started or
// stopped only when that changes, so a running interval is never restarted.
void ClosedView::updateScrolling() {
    bool underWay = false;
    if (isVisible() && m_shown.row) {
        const double overflow = fittedRow(*m_shown.row, m_shown.rowWidth).overflow;
        underWay = RowScroll::isUnderWay(overflow, m_inputs.now() - m_shown.rowSince, m_shown.rowSeconds);
    }
    if (underWay == m_scrollTick.isActive())
        return;
    if (underWay)
        m_scrollTick.start();
    else
        m_scrollTick.stop();
}

// Fades stepped by hand: 0.1 s adds 100 ms, and a fade 250 ms in is capped at its 300 ms length,
// which ends it and runs the finished handler.
void ClosedView::advanceChange(double seconds) {
    if (m_change.state() != QAbstractAnimation::Running)
        return;
    const int at = m_change.currentTime() + static_cast<int>(std::lround(seconds * 1000));
    m_change.setCurrentTime(std::min(at, m_change.duration()));
}

// Jumping both fades to their end runs their finished handlers, which drop the outgoing contents
// and hide a lyric row that was fading out.
void ClosedView::finishAnimations() {
    if (m_change.state() == QAbstractAnimation::Running)
        m_change.setCurrentTime(m_change.duration());
    if (m_lyricFade.state() != QAbstractAnimation::Running)
        return;
    m_lyricFade.setCurrentTime(m_lyricFade.duration());
}

// A hidden view switches the lyric row at once. A visible one fades from the current opacity when
// a fade is under way, so reversing one at 0.6 runs from 0.6 instead of jumping.
void ClosedView::showLyric(bool shown) {
    if (shown == m_lyricShown)
        return;
    m_lyricShown = shown;
    if (!isVisible()) {
        m_lyricFade.stop();
        m_lyricOpacity->setEnabled(false);
        m_lyric->setVisible(shown);
        return;
    }
    const double from =
        m_lyricFade.state() == QAbstractAnimation::Running ? m_lyricOpacity->opacity() : (shown ? 0.0 : 1.0);
    m_lyricFade.stop();
    m_lyricOpacity->setOpacity(from);
    m_lyricOpacity->setEnabled(true);
    // The row is shown even when fading out, so the fade can be seen; the finished handler hides
    // it.
    m_lyric->show();
    m_lyricFade.setStartValue(from);
    m_lyricFade.setEndValue(shown ? 1.0 : 0.0);
    m_lyricFade.start();
}

// Children are placed from the slot rectangles, so they follow the view's middle. The lyric row
// spans the full closed width under the notch.
void ClosedView::place() {
    const QPointF leftCentre = leftSlotRect().center();
    const QPointF rightCentre = rightSlotRect().center();
    const QSize art = m_art->sizeHint();
    m_art->move(qRound(leftCentre.x() - art.width() / 2.0), qRound(leftCentre.y() - art.height() / 2.0));
    const QSize bars = m_bars->sizeHint();
    m_bars->setGeometry(qRound(rightCentre.x() - bars.width() / 2.0),
                        qRound(rightCentre.y() - bars.height() / 2.0), bars.width(), bars.height());
    // With the right slot at 290 the bar spans 294 to 314, and paintSlot puts its number between
    // 317 and 332.
    m_bar->setGeometry(qRound(rightSlotRect().left() + miniBarInset),
                       qRound(rightCentre.y() - miniBarHeight / 2), qRound(miniBarWidth),
                       qRound(miniBarHeight));
    const int top = qRound(m_inputs.state().notchSize().height());
    const double lyricWidth = m_inputs.state().closedSize(m_inputs.live()).width();
    m_lyric->setGeometry(qRound((width() - lyricWidth) / 2), top, qRound(lyricWidth),
                         qRound(LyricRow::rowHeight));
}

void ClosedView::updateTicking() {
    // This reads the right slot from the current facts, and counts only when the slots have room,
    // matching what decide would show.
    const bool counting = isVisible() && slotsHaveRoom() && rightSlot(facts()).countdown != Countdown::none;
    if (counting == m_countdownTick.isActive())
        return;
    if (counting)
        m_countdownTick.start();
    else
        m_countdownTick.stop();
}

// The slot rectangles depend on this view's width, so a resize must place the children again.
void ClosedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sync();
}

// Both timers run only while the view is visible, so showing and hiding re-evaluate them.
void ClosedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTicking();
    updateScrolling();
}

void ClosedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicking();
    updateScrolling();
}

// The text is read at paint time, so each countdown tick shows the time left then; no countdown
// gives an empty string.
QString ClosedView::countdownText(Countdown source) const {
    const Instant now = m_inputs.now();
    switch (source) {
    case Countdown::timer:
        return TimerModel::clock(m_inputs.sources().timer.remaining(now));
    case Countdown::keys:
        return TimerModel::clock(m_inputs.keysRemaining(now));
    case Countdown::none:
        break;
    }
    return {};
}

void ClosedView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double progress = changeProgress();
    const bool changing = progress < 1;
    paintSlot(painter, leftSlotRect(), m_shown.left, progress);
    paintSlot(painter, rightSlotRect(), m_shown.right, progress);
    // A row that replaces another waits until the old one has faded out.
    const RowOpacities rows = m_leaving.row ? rowOpacities(progress) : RowOpacities{0, progress};
    if (m_shown.row)
        paintRow(painter, m_shown, rows.shown);
    // At rest there is nothing outgoing to draw.
    if (!changing)
        return;
    // Outgoing contents are drawn over the new ones with the remaining opacity.
    paintSlot(painter, leftSlotRect(), m_leaving.left, 1 - progress);
    paintSlot(painter, rightSlotRect(), m_leaving.right, 1 - progress);
    if (m_leaving.row)
        paintRow(painter, m_leaving, rows.leaving);
}

// An opacity of zero or below draws nothing. The painter's opacity goes back to 1 afterwards, so
// later drawing is not dimmed.
void ClosedView::paintSlot(QPainter& painter, const QRectF& rect, const Slot& slot, double opacity) const {
    if (opacity <= 0)
        return;
    painter.setOpacity(opacity);
    switch (slot.kind) {
    case SlotKind::symbol:
        Symbols::draw(painter, rect, slot.symbol, symbolSize, slot.color);
        break;
    case SlotKind::label:
        paintLabel(painter, rect,
                   slot.countdown == Countdown::none ? slot.text : countdownText(slot.countdown), slot.color);
        break;
    case SlotKind::miniBar: {
        // The bar itself is a child view; its number sits to its right.
        QRectF number = rect;
        // The number fills what the slot has left after the bar, its gap and an inset on the
        // right.
        number.setLeft(rect.left() + miniBarInset + miniBarWidth + miniBarGap);
        number.setRight(rect.right() - miniBarInset);
        paintLabel(painter, number, slot.text, slot.color);
        break;
    }
    case SlotKind::empty:
    case SlotKind::art:
    case SlotKind::eqBars:
        // Drawn by their own child views.
        break;
    }
    painter.setOpacity(1);
}

void ClosedView::paintLabel(QPainter& painter, const QRectF& rect, const QString& text,
                            const QColor& color) const {
    const QFont font = Fonts::ui(labelSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double natural = Fonts::tabularWidth(font, text);
    // Text wider than its slot shrinks, but never below 0.7. At 60 wide in 46 the scale is 46/60 ≈
    // 0.77; at 80 wide it would be 0.575, so 0.7 is used and the clip cuts what still spills over.
    const double scale = natural > rect.width() ? std::max(labelMinimumScale, rect.width() / natural) : 1.0;
    painter.save();
    painter.setPen(color);
    painter.translate(rect.center());
    painter.scale(scale, scale);
    // Centre the text's ink between ascent and descent on the slot's middle.
    const double baseline = (metrics.ascent() - metrics.descent()) / 2;
    // The clip is given in scaled units, so it matches the slot's own rectangle on screen.
    const QRectF clip(-rect.width() / (2 * scale), -rect.height() / (2 * scale), rect.width() / scale,
                      rect.height() / scale);
    painter.setClipRect(clip, Qt::IntersectClip);
    // Starting at half the unscaled width centres the text on the slot's middle.
    Fonts::drawTabular(painter, QPointF(-natural / 2, baseline), font, text);
    painter.restore();
}

namespace {

QFont rowFont(const RowText& text) {
    return Fonts::ui(rowTextSize, text.semibold ? QFont::DemiBold : QFont::Normal);
}

// Below this the second text would be little more than an ellipsis.
constexpr double shortestSecond = 24;

// The row cut to at most `available`: the second text gives way first, and
// the first is cut only when it alone is too long.
ClosedView::FittedRow cutRow(const Row& row, double available) {
    // The first text is always measured; a row without a second text is cut only when the first
    // alone is too long.
    ClosedView::FittedRow fitted;
    const QFontMetricsF firstMetrics(rowFont(row.first));
    fitted.first = row.first.text;
    fitted.firstWidth = firstMetrics.horizontalAdvance(fitted.first);
    if (!row.second) {
        if (fitted.firstWidth > available) {
            fitted.first = firstMetrics.elidedText(fitted.first, Qt::ElideRight, available);
            fitted.firstWidth = firstMetrics.horizontalAdvance(fitted.first);
        }
        return fitted;
    }
    const QFontMetricsF secondMetrics(rowFont(*row.second));
    fitted.second = row.second->text;
    fitted.secondWidth = secondMetrics.horizontalAdvance(fitted.second);
    if (fitted.width() <= available)
        return fitted;
    // Room for the second text is what remains after the first text and the spacing. At 264 with a
    // first text 100 wide, the second gets 158 and is elided to fit.
    const double forSecond = available - fitted.firstWidth - rowSpacing;
    if (forSecond >= shortestSecond) {
        const Qt::TextElideMode mode = row.second->elideMiddle ? Qt::ElideMiddle : Qt::ElideRight;
        fitted.second = secondMetrics.elidedText(fitted.second, mode, forSecond);
        fitted.secondWidth = secondMetrics.horizontalAdvance(fitted.second);
        return fitted;
    }
    // With less than 24 left, the second text is dropped and the first gets the whole room, elided
    // only if it still does not fit.
    fitted.second.clear();
    fitted.secondWidth = 0;
    fitted.first = firstMetrics.elidedText(fitted.first, Qt::ElideRight, available);
    fitted.firstWidth = firstMetrics.horizontalAdvance(fitted.first);
    return fitted;
}

} // namespace

double ClosedView::FittedRow::width() const {
    // The spacing counts only when a second text remains.
    return firstWidth + (second.isEmpty() ? 0 : rowSpacing + secondWidth);
}

ClosedView::FittedRow ClosedView::fitRow(const Row& row, double available) {
    // Rows are cut only past twice their room. At 200 a row 350 wide stays whole with an overflow
    // of 150; a row 500 wide is cut to at most 400, so its overflow is at most 200.
    const double longest = available * (1 + RowScroll::longestOverflowFactor);
    FittedRow fitted = cutRow(row, longest);
    fitted.overflow = std::max(0.0, fitted.width() - available);
    return fitted;
}

const ClosedView::FittedRow& ClosedView::fittedRow(const Row& row, double available) const {
    // Entries match on the full texts, fonts, colours and the exact width. A miss overwrites the
    // two entries in turn, so the returned reference lasts until a later miss.
    for (const FitEntry& entry : m_fits) {
        if (entry.available == available && entry.first == row.first && entry.second == row.second)
            return entry.fitted;
    }
    FitEntry& entry = m_fits[m_nextFit];
    m_nextFit = (m_nextFit + 1) % m_fits.size();
    entry = {row.first, row.second, available, fitRow(row, available)};
    return entry.fitted;
}

// Only peek rows are drawn here. paintRow and scrollOffset ask with the same width, so the second
// call hits the cache and leaves the first one's entry in place.
void ClosedView::paintRow(QPainter& painter, const Shown& shown, double opacity) const {
    const Row& row = *shown.row;
    if (row.kind != RowKind::peek || opacity <= 0)
        return;
    const QRectF area = rowRectFor(row, shown.rowWidth);
    const FittedRow& fitted = fittedRow(row, area.width());
    const QFont firstFont = rowFont(row.first);
    const QFontMetricsF metrics(firstFont);
    // A row that fits is centred; a longer one starts at the room's left edge and scrolls.
    double x = fitted.overflow > 0 ? area.left() - scrollOffset(shown)
                                   : area.left() + (area.width() - fitted.width()) / 2;
    const double baseline = area.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.save();
    // Only a scrolling row can leave its room, so only then is it clipped.
    if (fitted.overflow > 0)
        painter.setClipRect(area, Qt::IntersectClip);
    painter.setOpacity(opacity);
    painter.setFont(firstFont);
    painter.setPen(row.first.color);
    painter.drawText(QPointF(x, baseline), Fonts::isolated(fitted.first));
    if (!fitted.second.isEmpty()) {
        // The second text starts after the first text's measured width plus the spacing.
        x += fitted.firstWidth + rowSpacing;
        painter.setFont(rowFont(*row.second));
        painter.setPen(row.second->color);
        painter.drawText(QPointF(x, baseline), Fonts::isolated(fitted.second));
    }
    painter.restore();
}
