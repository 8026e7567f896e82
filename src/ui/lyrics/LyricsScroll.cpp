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

} // namespace

LyricsScroll::LyricsScroll(QWidget* parent) : QWidget(parent) {
    m_scroll.setDuration(LyricsViews::scrollMilliseconds);
    m_scroll.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = value.toDouble();
        update();
    });
}

void LyricsScroll::setRows(std::vector<Row> rows, double padding, double spacing) {
    const double width = std::max(1, this->width());
    double y = padding;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            y += spacing;
        const QRectF bounds =
            QFontMetricsF(rows[i].font).boundingRect(QRectF(0, 0, width, 1e6), textFlags, rows[i].text);
        rows[i].rect = QRectF(0, y, width, std::ceil(bounds.height()));
        y += rows[i].rect.height();
    }
    m_contentHeight = y + padding;
    m_rows = std::move(rows);
    m_offset = clampedOffset(m_offset);
    update();
}

double LyricsScroll::clampedOffset(double offset) const {
    return std::clamp(offset, 0.0, std::max(0.0, m_contentHeight - height()));
}

double LyricsScroll::centringOffset(int row) const {
    if (row < 0 || row >= int(m_rows.size()))
        return m_offset;
    const QRectF& rect = m_rows[std::size_t(row)].rect;
    return LyricsViews::centredOffset(rect.top(), rect.height(), height(), m_contentHeight);
}

void LyricsScroll::scrollTo(double offset, bool animated) {
    const double target = clampedOffset(offset);
    m_scroll.stop();
    if (!animated || !isVisible() || std::abs(target - m_offset) < 0.5) {
        m_offset = target;
        update();
        return;
    }
    m_scroll.setStartValue(m_offset);
    m_scroll.setEndValue(target);
    m_scroll.start();
}

int LyricsScroll::rowAt(QPointF point) const {
    const QPointF at = point + QPointF(0, m_offset);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].rect.contains(at))
            return int(i);
    }
    return -1;
}

void LyricsScroll::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const double delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * 40;
    m_scroll.stop();
    m_offset = clampedOffset(m_offset - delta);
    update();
    event->accept();
}

void LyricsScroll::paintEvent(QPaintEvent*) {
    const double ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, -m_offset);
        const QRectF visible(0, m_offset, width(), height());
        for (const Row& row : m_rows) {
            if (!row.rect.intersects(visible))
                continue;
            painter.setFont(row.font);
            painter.setPen(row.color);
            painter.drawText(row.rect, textFlags, row.text);
        }
        // The top and bottom fifths fade out, so rows slide in and out softly.
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(0.22, Qt::black);
        fade.setColorAt(0.78, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        painter.fillRect(rect(), fade);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, layer);
}
