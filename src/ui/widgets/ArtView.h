// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QPainter;

// A song's cover in a rounded square: the image scaled to fill the square
// (cut, never letterboxed), or a soft placeholder with a note when there is none.
class ArtView final : public QWidget {
    Q_OBJECT

public:
    ArtView(double size, double radius, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    // The part of an image of this size that fills a square: centred, as
    // large as fits.
    static QRectF fillSource(QSizeF imageSize);
    // Drawing shared with views that paint a cover themselves.
    static void paint(QPainter& painter, const QRectF& square, const QImage& image, double radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
    double m_radius;
    QImage m_image;
    QPixmap m_scaled;
};
