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

} // namespace PillStyle

// A button drawn in the pill style; its label is a text or a symbol name.
class PillButton final : public QAbstractButton {
    Q_OBJECT

public:
    PillButton(const QString& text, bool prominent, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setAccent(const QColor& accent);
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
