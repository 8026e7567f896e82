// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/Theme.h"
#include "platform/fake/ManualScheduler.h"
#include "ui/widgets/ArtView.h"
#include "ui/widgets/ControlButton.h"
#include "ui/widgets/EQBars.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/MiniBar.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/PressStyle.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The widget's own drawing on a transparent picture, without the window
// background a top-level widget would get.
QImage draw(QWidget& widget) {
    // The image is premultiplied ARGB filled with transparent, so any pixel the widget leaves
    // untouched reads as alpha 0.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so the render call adds no window
    // background.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(PillStyleTest, ProminentUsesTheAccentWithBlackText) {
    // With the White accent, the prominent pill gets black text on white at 0.92 alpha.
    const PillStyle::Colors white = PillStyle::colors(true, Theme::accentNamed(QStringLiteral("White")));
    EXPECT_EQ(white.text, QColor(Qt::black));
    EXPECT_EQ(white.background, QColor::fromRgbF(1, 1, 1, 0.92f));

    const PillStyle::Colors mint = PillStyle::colors(true, Theme::accentNamed(QStringLiteral("Mint")));
    EXPECT_EQ(mint.background, QColor::fromRgbF(0.45f, 0.92f, 0.72f));

    // When the pill is not prominent, the accent is ignored: white text on white at 0.12 alpha.
    const PillStyle::Colors plain = PillStyle::colors(false, Theme::amber());
    EXPECT_EQ(plain.text, QColor(Qt::white));
    EXPECT_EQ(plain.background, QColor::fromRgbF(1, 1, 1, 0.12f));
}

TEST(PillStyleTest, PadsTheLabelAndTakesClicksOnlyOnTheCapsule) {
    // The label is padded by 10 on each side horizontally and 5 vertically, so 40 by 14 becomes 60
    // by 24.
    EXPECT_EQ(PillStyle::size({40, 14}), QSizeF(60, 24));
    EXPECT_EQ(PillStyle::font().pixelSize(), 11);
    EXPECT_EQ(PillStyle::font().weight(), QFont::DemiBold);

    int clicks = 0;
    PillButton button(QStringLiteral("Start"), true);
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.resize(button.sizeHint());
    button.show();
    // The point (1, 1) is inside the bounding rectangle but outside the capsule's rounded end.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 0) << "the corner lies outside the capsule";
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicks, 1);
}

TEST(PressStyleTest, ShrinksWhileHeldAndSpringsBack) {
    QPushButton button;
    PressStyle press(&button);
    button.show();
    EXPECT_EQ(press.scale(), 1);

    QTest::mousePress(&button, Qt::LeftButton);
    // Fifty milliseconds into the press, the scale lies between rest and the pressed scale.
    press.advance(0.05);
    EXPECT_LT(press.scale(), 1);
    EXPECT_GT(press.scale(), PressStyle::pressedScale);
    for (int i = 0; i < 100 && press.isMoving(); ++i)
        press.advance(1.0 / 60);
    // After at most 100 frames, the spring rests exactly on pressedScale.
    EXPECT_EQ(press.scale(), PressStyle::pressedScale);

    QTest::mouseRelease(&button, Qt::LeftButton);
    double highest = 0;
    // The variable highest catches the overshoot past 1 on the way back.
    for (int i = 0; i < 100 && press.isMoving(); ++i) {
        press.advance(1.0 / 60);
        highest = std::max(highest, press.scale());
    }
    EXPECT_EQ(press.scale(), 1);
    EXPECT_GT(highest, 1.005) << "an underdamped spring overshoots on the way back";
}

TEST(EQBarsTest, StandStillWhilePausedAndMoveWithinTheFrameWhilePlaying) {
    const std::vector<double> speeds{5.1, 7.3, 4.2, 6.4};
    const std::vector<double> phases{0, 1.3, 2.1, 0.6};
    // Paused, every bar is 3.5 high whatever the time, even a large one.
    for (const double h : EQBars::heights(12345.6, false, speeds, phases))
        EXPECT_EQ(h, 3.5);
    double lowest = 14;
    double highest = 0;
    // Ten seconds sampled every 0.01 bound the heights between 14 * 0.3 = 4.2 and 14.
    for (double t = 0; t < 10; t += 0.01) {
        for (const double h : EQBars::heights(t, true, speeds, phases)) {
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }
    EXPECT_NEAR(lowest, 4.2, 0.05);
    EXPECT_NEAR(highest, 14, 0.05);
    const auto atZero = EQBars::heights(0, true, speeds, phases);
    // At t = 0 the bar with phase 0 sits at its lowest, 4.2.
    EXPECT_DOUBLE_EQ(atZero[0], 14 * 0.3) << "bar 0 has phase 0";
}

TEST(EQBarsTest, TheBarsMoveWithTheClockTheyAreGiven) {
    ManualScheduler clock;
    // Both bars get the same speeds, phases and clock, so any moment of the clock should draw
    // identically on both.
    EQBars first({5.1, 7.3, 4.2, 6.4}, {0, 1.3, 2.1, 0.6}, clock);
    EQBars second({5.1, 7.3, 4.2, 6.4}, {0, 1.3, 2.1, 0.6}, clock);
    for (EQBars* bars : {&first, &second}) {
        bars->setPlaying(true);
        bars->resize(bars->sizeHint());
    }
    const QImage before = first.grab().toImage();
    // Advancing only the manual clock, with no event loop, must still change what the next grab
    // draws.
    clock.advance(0.2);
    const QImage after = first.grab().toImage();
    EXPECT_NE(after, before) << "the bars stood still while the clock moved";
    EXPECT_EQ(second.grab().toImage(), after) << "one moment of the clock drawn two ways";
}

TEST(EQBarsTest, TickOnlyWhilePlayingAndOnScreen) {
    ManualScheduler clock;
    EQBars bars({5.1, 7.3, 4.2, 6.4}, {0, 1.3, 2.1, 0.6}, clock);
    bars.setPlaying(true);
    EXPECT_FALSE(bars.isTicking()) << "not on screen yet";
    bars.show();
    // Ticking needs both playing and being shown, and dropping either one stops it.
    EXPECT_TRUE(bars.isTicking());
    bars.setPlaying(false);
    EXPECT_FALSE(bars.isTicking());
    bars.setPlaying(true);
    bars.hide();
    EXPECT_FALSE(bars.isTicking());
}

TEST(ElidedLabelTest, FollowsItsTextAndWidthAndDrawsTheTextAsOneIsolatedRun) {
    const QFont font = Fonts::ui(12);
    ElidedLabel label(font, Qt::white);
    const QString title = QStringLiteral("A song title far too long for the room it gets");
    label.resize(80, 20);
    label.setText(title);
    // At 80 pixels the title does not fit, so the shown text ends in U+2026; at 2000 pixels it is
    // shown whole.
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << label.shownText().toStdString();
    label.resize(2000, 20);
    EXPECT_EQ(label.shownText(), title);
    label.setText(QStringLiteral("Short"));
    EXPECT_EQ(label.shownText(), "Short");

    // The isolating marks around the text draw nothing of their own.
    QImage plain(label.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    {
        QPainter painter(&plain);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The reference picture is plain drawText of the same text, using the same font, pen and
        // alignment.
        painter.drawText(QRect(QPoint(), label.size()), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Short"));
    }
    EXPECT_EQ(draw(label), plain);
}

TEST(ArtViewTest, FillsTheSquareAndCutsTheOverflow) {
    // fillSource returns the centred square whose side is the shorter dimension: for 400 by 200, x
    // = (400 - 200) / 2 = 100 and the side is 200.
    EXPECT_EQ(ArtView::fillSource({400, 200}), QRectF(100, 0, 200, 200));
    EXPECT_EQ(ArtView::fillSource({200, 400}), QRectF(0, 100, 200, 200));
    EXPECT_EQ(ArtView::fillSource({300, 300}), QRectF(0, 0, 300, 300));

    // A wide picture: red in the middle, blue bands at both ends that must be cut off.
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    // Columns 100 to 199 are red and the rest blue, so the centred 100 by 100 crop keeps only red.
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            wide.setPixelColor(x, y, Qt::red);
    ArtView view(40, 8);
    view.setImage(wide);
    const QImage drawn = draw(view);
    EXPECT_EQ(drawn.size(), QSize(40, 40));
    // Column 3 is near the left edge, so red there shows the crop cut the blue band instead of
    // fitting the whole picture into the square.
    EXPECT_EQ(drawn.pixelColor(3, 20), QColor(Qt::red)) << "no blue band, no letterbox";
    EXPECT_EQ(drawn.pixelColor(20, 1), QColor(Qt::red));
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << "the corner is rounded off";
}

TEST(ArtViewTest, WithoutAnImageDrawsTheRoundedPlaceholder) {
    ArtView view(60, 12);
    const QImage drawn = draw(view);
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
    // An alpha near 0.16 at the top and near 0.06 at the bottom of the 60-pixel square shows the
    // placeholder fades vertically.
    const int top = qAlpha(drawn.pixel(30, 3));
    const int bottom = qAlpha(drawn.pixel(30, 56));
    EXPECT_NEAR(top, 0.16 * 255, 3);
    EXPECT_NEAR(bottom, 0.06 * 255, 4);
    int noteAlpha = 0;
    // The middle 20 by 20 pixels are searched for the strongest alpha, where the note symbol is
    // drawn.
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            noteAlpha = std::max(noteAlpha, qAlpha(drawn.pixel(x, y)));
    EXPECT_GT(noteAlpha, 100) << "the note symbol in the middle";
}

TEST(MiniBarTest, FillsTheClampedFractionOfItsWidth) {
    // 30 * 0.8 = 24, while fractions below 0 and above 1 clamp to 0 and the full 30.
    EXPECT_EQ(MiniBar::filledWidth(30, 0.8), 24);
    EXPECT_EQ(MiniBar::filledWidth(30, -0.2), 0);
    EXPECT_EQ(MiniBar::filledWidth(30, 1.5), 30);

    MiniBar bar;
    bar.resize(30, 5);
    bar.setColor(Qt::white);
    // Half of 30 is 15 pixels, so x 10 is filled white and x 22 shows only the track.
    bar.jumpToFraction(0.5);
    const QImage drawn = draw(bar);
    EXPECT_EQ(drawn.pixelColor(10, 2), QColor(Qt::white));
    EXPECT_NEAR(qAlpha(drawn.pixel(22, 2)), 0.2 * 255, 2) << "the track beyond the fill";
}

TEST(ControlButtonTest, ShowsItsBackgroundWhileHoveredAndCallsItsAction) {
    int calls = 0;
    ControlButton button(QStringLiteral("play.fill"), 16, [&] { ++calls; });
    button.show();
    EXPECT_EQ(button.size(), QSize(36, 30));
    // The probe reads alpha at (18, 2), top middle of the 36 by 30 button, where only the hover
    // background draws.
    const auto corner = [&] { return qAlpha(draw(button).pixel(18, 2)); };
    EXPECT_EQ(corner(), 0);

    // The enter event is sent directly, so hover changes without a real pointer moving.
    QEnterEvent enter(QPointF(18, 15), QPointF(18, 15), QPointF(18, 15));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    EXPECT_NEAR(corner(), 0.12 * 255, 2);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovering());
    EXPECT_EQ(corner(), 0);

    // A click at the centre runs the action exactly once.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(18, 15));
    EXPECT_EQ(calls, 1);
}

} // namespace
