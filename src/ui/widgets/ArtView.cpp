// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArtView.h"

#include "core/state/Theme.h"
#include "ui/widgets/Symbols.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// The widget is fixed to the square's side, rounded up, so a size of 40.5 gives a 41 × 41 widget.
// Mouse events pass through to whatever lies beneath the cover.
ArtView::ArtView(double size, double radius, QWidget* parent)
    : QWidget(parent), m_size(size), m_radius(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

QSize ArtView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(m_size));
    return {side, side};
}

void ArtView::setImage(const QImage& image) {
    // Copies that share one image's data have the same cache key, so handing back the current
    // image neither drops the scaled copy nor repaints.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    // An empty pixmap makes the next paint crop and scale the new image.
    m_scaled = QPixmap();
    update();
}

QRectF ArtView::fillSource(QSizeF imageSize) {
    // The shorter side sets the square and the longer is trimmed equally from both ends: a 300 ×
    // 200 image gives (50, 0, 200, 200).
    const double side = std::min(imageSize.width(), imageSize.height());
    return {(imageSize.width() - side) / 2, (imageSize.height() - side) / 2, side, side};
}

void ArtView::paint(QPainter& painter, const QRectF& square, const QImage& image, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    // IntersectClip keeps any clip the caller already set, so a cover painted inside another view
    // cannot spill past that view's clip.
    painter.setClipPath(clip, Qt::IntersectClip);
    if (!image.isNull()) {
        painter.drawImage(square, image, fillSource(image.size()));
        painter.restore();
        return;
    }
    // With no image, the placeholder is a gradient from a lighter top to a fainter bottom, with a
    // note 38% of the square's width.
    QLinearGradient gradient(square.topLeft(), square.bottomLeft());
    gradient.setColorAt(0, Theme::white(0.16f));
    gradient.setColorAt(1, Theme::white(0.06f));
    painter.fillRect(square, gradient);
    Symbols::draw(painter, square, QStringLiteral("music.note"), square.width() * 0.38, Theme::white(0.5f));
    painter.restore();
}

void ArtView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF square(0, 0, m_size, m_size);
    // With no image there is nothing to cache, so the shared placeholder painter draws it.
    if (m_image.isNull()) {
        paint(painter, square, m_image, m_radius);
        return;
    }
    // Scaling a full-size cover down on every repaint is the expensive part;
    // keep the scaled copy until the image or the screen's pixel ratio changes.
    const double ratio = devicePixelRatioF();
    // For example, a size of 40 at a pixel ratio of 1.5 needs a 60-pixel copy, so a change of
    // ratio shows up as a width mismatch.
    const int pixels = static_cast<int>(std::ceil(m_size * ratio));
    if (m_scaled.isNull() || m_scaled.width() != pixels) {
        // Cropping to the centred square first means scaling to pixels × pixels with
        // IgnoreAspectRatio never stretches the picture.
        const QImage cropped = m_image.copy(fillSource(m_image.size()).toRect());
        m_scaled = QPixmap::fromImage(
            cropped.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // With the ratio set, the pixmap draws at m_size logical pixels instead of at its pixel
        // count.
        m_scaled.setDevicePixelRatio(ratio);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(square, m_radius, m_radius);
    painter.setClipPath(clip);
    painter.drawPixmap(QPointF(0, 0), m_scaled);
}
