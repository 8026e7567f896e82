// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

// A list of lyric rows that scrolls without indicators and fades to nothing
// at its top and bottom edges. Subclasses lay the rows out; this class draws
// them, scrolls them (by wheel, or to a row on request) and finds the row
// under a point.
class LyricsScroll : public QWidget {
    Q_OBJECT

public:
    struct Row {
        QRectF rect; // in content coordinates
        QString text;
        QFont font;
        QColor color;
    };

    explicit LyricsScroll(QWidget* parent = nullptr);

    double offset() const { return m_offset; }
    double contentHeight() const { return m_contentHeight; }
    const std::vector<Row>& rows() const { return m_rows; }
    // The row under a point of the widget, or -1.
    int rowAt(QPointF point) const;
    // The offset that would centre this row.
    double centringOffset(int row) const;

protected:
    // Rows stack downwards from `padding` with `spacing` between them; each
    // wraps within the width. A row whose text, font and width are as before
    // keeps its measured height, and its picture too if its colour is as
    // before, so restyling a few rows of a long list costs only those rows.
    void setRows(std::vector<Row> rows, double padding, double spacing);
    void scrollTo(double offset, bool animated);
    double clampedOffset(double offset) const;

    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setOffset(double offset);
    const QImage& picture(std::size_t row);

    std::vector<Row> m_rows;
    // Each row on screen drawn once, and redrawn only when it changes; rows
    // that scroll out of sight let theirs go.
    std::vector<QImage> m_pictures;
    // The rows are drawn here and faded at the edges before the whole goes on screen.
    QImage m_layer;
    QImage m_fade;
    double m_contentHeight = 0;
    double m_offset = 0;
    QVariantAnimation m_scroll;
};
