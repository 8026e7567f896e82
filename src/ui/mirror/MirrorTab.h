// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

class MirrorModel;
class NotchState;
class PillButton;

// The mirror tab of the open card: the camera's picture, mirrored like a
// mirror, with a button to turn it off; or, while the camera is off, a line
// saying what the mirror is (or why it cannot be) and the button that turns
// it on. Leaving the tab or closing the notch turns the camera off.
class MirrorTab final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 16;
    static constexpr double buttonInset = 8;
    static constexpr double messageWidth = 340;

    // The tab button's help text.
    static QString helpText() { return QStringLiteral("Mirror"); }
    // What the tab says while the camera is off.
    static QString message(bool noCamera, bool denied);
    // The part of a picture of this size that fills the area: centred, cut,
    // never letterboxed.
    static QRectF fillSource(QSizeF image, QSizeF area);

    MirrorTab(MirrorModel& mirror, const NotchState& state, QWidget* parent = nullptr);

    PillButton* turnOnButton() const { return m_turnOn; }
    PillButton* turnOffButton() const { return m_turnOff; }

    QSize sizeHint() const override { return {600, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setAccent(const QColor& accent);
    void sync();
    void place();
    // The symbol, message and button of the off state, centred as one stack.
    struct OffLayout {
        QRectF symbol;
        QRectF message;
        QRectF button;
    };
    OffLayout offLayout() const;
    void paintPreview(QPainter& painter) const;

    MirrorModel& m_mirror;
    PillButton* m_turnOn;
    PillButton* m_turnOff;
};
