// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPainterPath>
#include <QWidget>

class QWheelEvent;
class WindowSystem;

// The one window of the notch: a fixed-size (PanelGeometry::panelSize) frameless, translucent window
// that hangs from the top edge of a screen, stays above other windows on every
// desktop, has no taskbar or pager entry and never takes the focus from the
// user's window unless a text field in it is clicked. Window managers leave it
// alone: each of them framed, moved or hid a managed one in its own way.
//
// Only the drawn shape may cover anything: pointer events reach the panel only
// inside the input region (the rest goes to the windows below), and the
// window's bounding shape is cut to the notch outline, a little wider where a
// compositing manager keeps its soft edge.
class NotchPanel final : public QWidget {
    Q_OBJECT

public:
    explicit NotchPanel(WindowSystem& windowSystem);
    ~NotchPanel() override;

    // The root view fills the panel.
    void setContent(QWidget* content);
    void moveTo(const QRectF& frame);
    // Maps the panel above everything else; the first time also sets the
    // window-manager hints that must be in place before mapping.
    void showPanel();

    // The drawn outline in panel coordinates, for the bounding shape.
    void setOutline(const QPainterPath& outline);
    // Where the card's shadow is drawn, in panel coordinates; empty without one.
    void setShadow(const QRectF& shadow);
    // Where the panel takes pointer events, in panel coordinates; none lets
    // every event through.
    void setInputArea(const std::optional<QRectF>& area);
    bool isTranslucent() const;

    // The region grown by whole pixels on every side, for the anti-aliased
    // pixels just outside the outline.
    static QRegion grownBy(const QRegion& region, int pixels);
    // The window's bounding region, in device pixels, from the outline's
    // region, the input region and the shadow's rectangle. Without a compositor
    // the window is the outline alone (or, hidden, its input strip); with one
    // it keeps the outline's soft edge, the input area and the whole shadow.
    static QRegion boundingRegion(const QRegion& outline, const QRegion& input, const QRect& shadow,
                                  bool translucent);

    // Events the panel itself receives: the pointer entering, moving over and
    // leaving its input area, and scrolling.
    std::function<void()> onPointerEvent;
    std::function<void(const QWheelEvent&)> onWheel;
    // Escape pressed while the panel has the keyboard focus.
    std::function<void()> onEscape;

    // Lets the window take the keyboard focus, for a text field; given up again
    // when the notch closes.
    void acceptFocus(bool accept);
    // Whether a click on this child is a click into a text field.
    bool needsKeyboard(const QWidget* target) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyBounding();
    void applyInput();
    std::uintptr_t nativeWindow() const;
    double devicePixelRatioOfWindow() const;

    WindowSystem& m_windowSystem;
    QWidget* m_content = nullptr;
    QPainterPath m_outline;
    QRectF m_shadow;
    std::optional<QRectF> m_inputArea;
    std::optional<QRegion> m_appliedInput;
    bool m_hinted = false;
};
