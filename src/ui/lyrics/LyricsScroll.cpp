// SPDX-License-Identifier: GPL-3.0-or-later
#include "LyricsScroll.h"

#include "ui/lyrics/LyricsViews.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWheelEvent>

namespace {

constexpr int textFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
// Room above and below a row's picture for glyphs that reach past its line.
constexpr double pictureMargin = 4;

// Where a length lands on the device's pixel grid.
double snapped(double length, double ratio) {
    return std::round(length * ratio) / ratio;
}

// Black where the rows show fully, clear at the very top and bottom: the top
// and bottom fifths fade out, so rows slide in and out softly.
QImage fadeMask(QSize size, double ratio) {
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    const double height = size.height() / ratio;
    QLinearGradient fade(0, 0, 0, height);
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(0.22, Qt::black);
    fade.setColorAt(0.78, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(0, 0, size.width() / ratio, height), fade);
    return mask;
}

} // namespace

LyricsScroll::LyricsScroll(QWidget* parent) : QWidget(parent) {
    m_scroll.setDuration(LyricsViews::scrollMilliseconds);
    m_scroll.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOffset(value.toDouble()); });
}

void LyricsScroll::setRows(std::vector<Row> rows, double padding, double spacing) {
    // Clamped to at least 1 so a widget that has not been sized yet still measures its rows
    // against a positive width instead of zero.
    const double width = std::max(1, this->width());
    std::vector<QImage> pictures(rows.size());
    double y = padding;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            y += spacing;
        Row& row = rows[i];
        // Rows are matched by position only: row i is compared with the old row i, so inserting a
        // row near the top makes every later row remeasure and redraw.
        const Row* before = i < m_rows.size() ? &m_rows[i] : nullptr;
        const bool sameShape =
            before && before->rect.width() == width && before->font == row.font && before->text == row.text;
        const double height = sameShape
                                  ? before->rect.height()
                                  : std::ceil(QFontMetricsF(row.font)
                                                  .boundingRect(QRectF(0, 0, width, 1e6), textFlags, row.text)
                                                  .height());
        // A row whose colour changed is left without a picture here, and picture() draws it again
        // the next time it is painted.
        if (sameShape && before->color == row.color)
            pictures[i] = std::move(m_pictures[i]);
        row.rect = QRectF(0, y, width, height);
        y += height;
    }
    // Example: padding 20, spacing 6 and two rows 18 tall put the rows at 20 and 44, so y ends at
    // 62 and the content height is 82.
    m_contentHeight = y + padding;
    m_rows = std::move(rows);
    m_pictures = std::move(pictures);
    // The content may have shrunk, so the old offset is brought back into range before the
    // repaint.
    m_offset = clampedOffset(m_offset);
    update();
}

double LyricsScroll::clampedOffset(double offset) const {
    // The max with 0 keeps the range valid when the content is shorter than the view: the offset
    // is then always 0.
    return std::clamp(offset, 0.0, std::max(0.0, m_contentHeight - height()));
}

double LyricsScroll::centringOffset(int row) const {
    // An unknown row gives back the current offset, so scrolling to it stays in place.
    if (row < 0 || row >= int(m_rows.size()))
        return m_offset;
    const QRectF& rect = m_rows[std::size_t(row)].rect;
    return LyricsViews::centredOffset(rect.top(), rect.height(), height(), m_contentHeight);
}

void LyricsScroll::scrollTo(double offset, bool animated) {
    const double target = clampedOffset(offset);
    // Stopped first so an animation that is still running cannot overwrite the new target on its
    // next frame.
    m_scroll.stop();
    // A hidden widget, a direct request or a move of under half a unit jumps straight to the
    // target and does not animate.
    if (!animated || !isVisible() || std::abs(target - m_offset) < 0.5) {
        setOffset(target);
        return;
    }
    m_scroll.setStartValue(m_offset);
    m_scroll.setEndValue(target);
    m_scroll.start();
}

int LyricsScroll::rowAt(QPointF point) const {
    // The point moves into content coordinates. Gaps between rows and the padding belong to no
    // row, so they give -1.
    const QPointF at = point + QPointF(0, m_offset);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].rect.contains(at))
            return int(i);
    }
    return -1;
}

void LyricsScroll::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    // Without a pixel delta, angleDelta is in eighths of a degree and 120 is one wheel notch, so
    // one notch scrolls 40 units; turning the wheel away (positive y) lowers the offset and shows
    // rows higher up.
    const double delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * 40;
    // Stopped so an animation in progress does not drag the view back toward its old target.
    m_scroll.stop();
    setOffset(clampedOffset(m_offset - delta));
    event->accept();
}

void LyricsScroll::setOffset(double offset) {
    const double ratio = devicePixelRatioF();
    // Both values are snapped at the current ratio, e.g. at ratio 2 offsets of 10.1 and 10.2 both
    // become 10.0, so no repaint is asked for.
    const bool moves = snapped(offset, ratio) != snapped(m_offset, ratio);
    m_offset = offset;
    // The rows are drawn on whole pixels: a step smaller than one shows nothing new.
    if (moves)
        update();
}

void LyricsScroll::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Cached images are dropped while hidden to free their memory; picture() redraws null pictures
    // and paintEvent rebuilds the layer and mask, because a null layer never matches the widget's
    // size.
    for (QImage& picture : m_pictures)
        picture = QImage();
    m_layer = QImage();
    m_fade = QImage();
}

const QImage& LyricsScroll::picture(std::size_t row) {
    QImage& picture = m_pictures[row];
    const double ratio = devicePixelRatioF();
    // A cached picture is reused only at the current pixel ratio, so moving to a screen with a
    // different ratio redraws it sharply.
    if (!picture.isNull() && picture.devicePixelRatio() == ratio)
        return picture;
    const Row& shown = m_rows[row];
    // The picture is taller than the row by pictureMargin on each side; the text starts
    // pictureMargin down, and paintEvent places the picture that far above the row's top.
    const QSizeF size(shown.rect.width(), shown.rect.height() + 2 * pictureMargin);
    picture = QImage(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                     QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(shown.font);
    painter.setPen(shown.color);
    painter.drawText(QRectF(0, pictureMargin, shown.rect.width(), shown.rect.height()), textFlags,
                     shown.text);
    return picture;
}

void LyricsScroll::paintEvent(QPaintEvent*) {
    const double ratio = devicePixelRatioF();
    // The layer is the widget's size in device pixels, e.g. 300 by 200 at ratio 2 is 600 by 400.
    const QSize pixels = size() * ratio;
    if (m_layer.size() != pixels || m_layer.devicePixelRatio() != ratio) {
        m_layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
        m_fade = fadeMask(pixels, ratio);
    }
    m_layer.fill(Qt::transparent);
    {
        QPainter painter(&m_layer);
        // The same snapped offset that setOffset compares, so each repaint it asks for shows a
        // whole-pixel move.
        const double offset = snapped(m_offset, ratio);
        const QRectF visible(0, offset, width(), height());
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const QRectF& rect = m_rows[i].rect;
            if (!rect.intersects(visible)) {
                // A row scrolled out of view gives up its picture; picture() draws it again when
                // it comes back.
                m_pictures[i] = QImage();
                continue;
            }
            // The picture's top is snapped too, so each picture lands on whole device pixels and
            // is copied without resampling.
            painter.drawImage(QPointF(rect.left(), snapped(rect.top() - pictureMargin, ratio) - offset),
                              picture(i));
        }
        // Only the faded bands change anything; the middle is fully shown.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Example: height 100 gives min(22, 50) = 22; height 3 gives min(1, 1) = 1. The floor of
        // half the height keeps the two bands from overlapping.
        const double band = std::min(std::ceil(height() * 0.22), std::floor(height() / 2.0));
        for (const QRectF& edge : {QRectF(0, 0, width(), band), QRectF(0, height() - band, width(), band)})
            painter.drawImage(edge, m_fade, QRectF(edge.topLeft() * ratio, edge.size() * ratio));
    }
    QPainter painter(this);
    // Only the finished, faded layer reaches the screen, so rows are never shown without their
    // fade.
    painter.drawImage(0, 0, m_layer);
}
