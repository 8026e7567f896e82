// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// One line of text that ends in an ellipsis when it does not fit, as song
// titles and artists do in narrow places.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QColor m_color;
    QString m_text;
    double m_naturalWidth = 0;
    // Laying out a long title is not cheap; it is cut again only when the text or width changes.
    mutable QString m_shown;
    mutable int m_shownForWidth = -1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
