// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/notch/NotchShape.h"
#include "ui/widgets/SpringAnimator.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class ClosedView;
class Clock;
class NotchInputs;
class NotchState;
struct NotchSources;

// The one view of the notch panel: the black notch shape hanging from the
// middle of the top edge, with the closed notch or the open card inside. Every
// change of size or shape moves on a spring; a click on the closed shape opens it.
class NotchRootView final : public QWidget {
    Q_OBJECT

public:
    // For opening and closing, and for everything else that changes the shape.
    static constexpr Spring openSpring{0.42, 0.76};
    static constexpr Spring changeSpring{0.36, 0.8};
    static constexpr double shadowOpacity = 0.5;
    static constexpr double shadowBlur = 16;
    static constexpr double shadowOffset = 8;

    NotchRootView(const NotchSources& sources, const Clock& clock, QWidget* parent = nullptr);
    ~NotchRootView() override;

    // The outline drawn right now, ears included, in this widget's
    // coordinates. It is also the area that takes clicks and hovers.
    QPainterPath currentOutline() const;
    // Where the shadow is drawn now; empty while it does not show.
    QRectF shadowRect() const;
    // A concealed view draws nothing of its own (the hidden notch); its
    // children, empty while nothing is live, draw as ever.
    void setConcealed(bool concealed);
    bool shapeContains(QPointF point) const;
    // The geometry the shape is heading for (or rests at).
    NotchGeometry targetGeometry() const;
    bool isAnimating() const;

    // Views count down against this clock instead of the wall clock.
    NotchInputs& inputs() const { return *m_inputs; }
    ClosedView& closedView() const { return *m_closed; }

    // The card shown while open; the root view takes ownership and keeps it at
    // 640 × 226 in the middle of the top edge.
    void setOpenView(QWidget* view);
    QWidget* openView() const { return m_open; }

    // Puts every animated value at its target at once.
    void finishAnimations();
    // Moves the animations on by this much time without waiting for frames,
    // for tests and the gallery.
    void advanceAnimations(double seconds);

signals:
    // The outline changed; emitted on every animation step.
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Channel { bodyWidth, bodyHeight, ear, bottom, shadow, openness, channelCount };

    void sync();
    void pressWhileOpening(const QMouseEvent& event);
    void stepped();
    void settled();
    void startTransition();
    void endTransition();
    void updateClosedMask();
    void applyPalette();
    QRectF frameRect() const;
    QRectF closedRect() const;
    QRectF openRect() const;
    QRect dirtyRect() const;
    const QImage& shadowImage();

    NotchState& m_state;
    NotchInputs* m_inputs;
    ClosedView* m_closed;
    QWidget* m_open;
    SpringAnimator m_animator;
    bool m_shownOpen = false;
    bool m_transition = false;
    bool m_pressInside = false;
    QPixmap m_closedSnapshot;
    QPixmap m_openSnapshot;
    QImage m_shadow;
    bool m_concealed = false;
    QRect m_lastDirty;
};
