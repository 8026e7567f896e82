// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Clock.h"
#include "ui/notch/ClosedLayout.h"

#include <array>
#include <optional>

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
    // Moves a running fade on by this much, for frames stepped by hand.
    void advanceChange(double seconds);
    // How far the change of slot contents and peek row has come, 0 to 1; 1 at rest.
    double changeProgress() const;
    // The contents on their way out while a change fades, if any.
    Slot leavingLeft() const { return m_leaving.left; }
    Slot leavingRight() const { return m_leaving.right; }
    std::optional<Row> leavingRow() const { return m_leaving.row; }

    bool isCountingDown() const { return m_countdownTick.isActive(); }
    LyricRow& lyricRow() const { return *m_lyric; }
    // Whether the lyric row is meant to show; it may still be fading.
    bool showsLyric() const { return m_lyricShown; }

    // The two texts of a row as drawn in this width. A row wider than its
    // room is kept whole and scrolls; only one too long to scroll readably is
    // cut, the second text giving way first and the first cut only when it
    // alone is too long.
    struct FittedRow {
        QString first;
        QString second;
        double firstWidth = 0;
        double secondWidth = 0;
        // How much wider than its room the row is; it scrolls by up to this.
        double overflow = 0;
        double width() const;
    };
    static FittedRow fitRow(const Row& row, double available);
    // How far the showing peek row has scrolled now.
    double rowScrollOffset() const;

    QRectF leftSlotRect() const;
    QRectF rightSlotRect() const;
    QRectF rowRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the slots and the row show at one moment.
    struct Shown {
        Slot left;
        Slot right;
        std::optional<Row> row; // a peek row, with the width it was fitted to
        double rowWidth = 0;
        // When the row appeared and how long its peek shows, for its scroll.
        Instant rowSince = 0;
        double rowSeconds = 0;
        int peekToken = 0;
    };

    bool slotsHaveRoom() const;
    Shown decide() const;
    void startChange(const Shown& next);
    void applyChildOpacity();
    QRectF rowRectFor(const Row& row, double rowWidth) const;
    void place();
    void updateTicking();
    void updateScrolling();
    double scrollOffset(const Shown& shown) const;
    void showLyric(bool shown);
    QString countdownText(Countdown source) const;
    void paintSlot(QPainter& painter, const QRectF& rect, const Slot& slot, double opacity) const;
    void paintLabel(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color) const;
    void paintRow(QPainter& painter, const Shown& shown, double opacity) const;
    const FittedRow& fittedRow(const Row& row, double available) const;

    NotchInputs& m_inputs;
    ArtView* m_art;
    EQBars* m_bars;
    MiniBar* m_bar;
    LyricRow* m_lyric;
    QGraphicsOpacityEffect* m_lyricOpacity;
    QGraphicsOpacityEffect* m_artOpacity;
    QGraphicsOpacityEffect* m_barsOpacity;
    QGraphicsOpacityEffect* m_barOpacity;
    Shown m_shown;
    Shown m_leaving;
    QVariantAnimation m_change;
    QVariantAnimation m_lyricFade;
    bool m_lyricShown = false;
    QTimer m_countdownTick;
    // Draws the frames of a peek row's scroll while it moves.
    QTimer m_scrollTick;
    // Rows as last fitted, the showing one and the one fading out: a long title is laid out
    // when it or its room changes, not on every frame the bars move.
    struct FitEntry {
        RowText first;
        std::optional<RowText> second;
        double available = -1;
        FittedRow fitted;
    };
    mutable std::array<FitEntry, 2> m_fits;
    mutable std::size_t m_nextFit = 0;
};
