#pragma once

#include "ui/notch/ClosedLayout.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class ArtView;
class EQBars;
class LyricRow;
class MiniBar;
class NotchInputs;
class QGraphicsOpacityEffect;

// The closed notch: a slot on each side of the camera housing and, when
// needed, a row of text below it. The root view sizes it to the closed size
// and clips it to the notch shape; this view only decides what shows where.
class ClosedView final : public QWidget {
    Q_OBJECT

public:
    explicit ClosedView(NotchInputs& inputs, QWidget* parent = nullptr);

    // The facts the tables decide from, read from the models now.
    ClosedFacts facts() const;

    // Brings the child views in line with the models.
    void sync();
    // Ends a running fade at once.
    void finishAnimations();

    bool isCountingDown() const { return m_countdownTick.isActive(); }
    LyricRow& lyricRow() const { return *m_lyric; }
    // Whether the lyric row is meant to show; it may still be fading.
    bool showsLyric() const { return m_lyricShown; }

    // The two texts of a row as drawn in this width: when they do not fit,
    // the second gives way first, and the first is cut only when it alone is
    // too wide.
    struct FittedRow {
        QString first;
        QString second;
        double firstWidth = 0;
        double secondWidth = 0;
        double width() const;
    };
    static FittedRow fitRow(const Row& row, double available);

    QRectF leftSlotRect() const;
    QRectF rightSlotRect() const;
    QRectF rowRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool slotsHaveRoom() const;
    void place();
    void updateTicking();
    void showLyric(bool shown);
    QString countdownText(Countdown source) const;
    void paintSlot(QPainter& painter, const QRectF& rect, const Slot& slot) const;
    void paintLabel(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color) const;
    void paintRow(QPainter& painter, const Row& row) const;

    NotchInputs& m_inputs;
    ArtView* m_art;
    EQBars* m_bars;
    MiniBar* m_bar;
    LyricRow* m_lyric;
    QGraphicsOpacityEffect* m_lyricOpacity;
    QVariantAnimation m_lyricFade;
    bool m_lyricShown = false;
    QTimer m_countdownTick;
};
