// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/SpringAnimator.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

class QPainter;

// The switch every settings row draws: a capsule filled with the accent when
// on and a faint white when off, with a knob that slides to the end of the
// value on a spring.
namespace AccentSwitch {

inline constexpr QSizeF size{30, 18};
inline constexpr double knobDiameter = 14;
inline constexpr double knobPadding = 2;
inline constexpr Spring spring{0.25, 0.8};
inline constexpr double disabledOpacity = 0.4;

struct Colors {
    QColor track;
    QColor knob;
};

// The colours at a position between off (0) and on (1), so that a moving knob
// changes them with it.
Colors colors(double position, const QColor& accent);
// The switch filling `box`, its knob at `position`.
void paint(QPainter& painter, const QRectF& box, double position, const QColor& accent);

} // namespace AccentSwitch

// One labelled switch of the settings: the title on the left, the switch at
// the right end, and the whole row one button whose click flips the value.
class SettingRow final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double spacing = 8;

    explicit SettingRow(const QString& title, QWidget* parent = nullptr);

    static QFont titleFont();
    void setAccent(const QColor& accent);
    // Where the knob is drawn right now: 0 off, 1 on.
    double knobPosition() const { return m_knob.value(0); }
    // Puts the knob at its value without the slide.
    void finishAnimation() { m_knob.jumpTo(0, isChecked() ? 1 : 0); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void valueChanged(bool on);

    QColor m_accent;
    SpringAnimator m_knob{1};
};
