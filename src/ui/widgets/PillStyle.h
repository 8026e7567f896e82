// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

class QPainter;

// The pill button look: a short semibold label on a capsule, filled with the
// accent when prominent and with a faint white otherwise.
namespace PillStyle {

struct Colors {
    QColor text;
    QColor background;
};

Colors colors(bool prominent, const QColor& accent);
QFont font();
inline constexpr double paddingX = 10;
inline constexpr double paddingY = 5;
inline constexpr double pressedOpacity = 0.7;
inline constexpr double disabledOpacity = 0.4;

// The capsule around a label of this width and height.
QSizeF size(QSizeF label);

enum class Press { released, held };

// The one pill painter: the capsule filling the box and the label centred on
// it, the whole pill faded while held. Views that lay their pills out
// themselves draw them with these, as the pill button does.
void paint(QPainter& painter, const QRectF& box, const Colors& colors, Press press, const QString& text,
           const QFont& font = PillStyle::font());
void paintSymbol(QPainter& painter, const QRectF& box, const Colors& colors, Press press,
                 const QString& symbol, double size);

} // namespace PillStyle

// A button drawn in the pill style; its label is a text or a symbol name.
class PillButton final : public QAbstractButton {
    Q_OBJECT

public:
    PillButton(const QString& text, bool prominent, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setAccent(const QColor& accent);
    void setProminent(bool prominent);
    bool isProminent() const { return m_prominent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QSizeF labelSize() const;

    bool m_prominent;
    QString m_symbol;
    QColor m_accent;
};
