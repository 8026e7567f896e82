// SPDX-License-Identifier: GPL-3.0-or-later
// The timer tab: its ring, the custom length and the buttons that drive the timer.
#include "ui/timer/TimerTab.h"

#include "CardFixture.h"
#include "ui/timer/TimerTabViews.h"
#include "ui/widgets/PillStyle.h"

#include <set>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using namespace TimerTabViews;

// Checks the timer tab's pure view helpers and then a live TimerTab widget. The step helpers
// customUp and customDown and the parser customTyped decide which custom lengths exist, and ring
// turns a timer snapshot into an arc fraction and two labels. The fixture drives a real tab over
// shared models and a test clock: it clicks buttons, types into the length field and reads back
// both the widget and the timer model. Advancing the clock is the only way time passes, so the
// order of calls in each test is its timeline.
TEST(TimerCustomLength, StepsByOneUpToTenAndByFiveAbove) {
    // The ends clamp: 1 is the floor and 180 the ceiling, so stepping past either one returns the
    // same value.
    EXPECT_EQ(customDown(1), 1);
    EXPECT_EQ(customUp(180), 180);
    // At ten the step size changes. Down from 10 goes by one to 9, up from 10 jumps by five to 15,
    // and down from 15 lands back on 10, so the two directions meet at the boundary.
    EXPECT_EQ(customDown(10), 9);
    EXPECT_EQ(customUp(10), 15);
    EXPECT_EQ(customDown(15), 10);
    EXPECT_EQ(customUp(9), 10);

    // Every value reachable from the start, either way, is 1...10 or a multiple of five.
    std::set<int> seen;
    // Walking up from customStart and down from customLargest covers both stepping paths. The
    // smallest value is added by hand because the down loop stops before inserting it.
    for (int m = customStart; m < customLargest; m = customUp(m))
        seen.insert(m);
    for (int m = customLargest; m > customSmallest; m = customDown(m))
        seen.insert(m);
    seen.insert(customSmallest);
    // The expected set is 1 through 10 (ten values) plus 15 to 180 in fives (34 values), so 44
    // lengths in all.
    std::set<int> expected;
    for (int m = 1; m <= 10; ++m)
        expected.insert(m);
    for (int m = 15; m <= 180; m += 5)
        expected.insert(m);
    EXPECT_EQ(seen, expected);

    // Typed text is taken only inside 1 to 180; zero, 181 and an empty string give no value.
    EXPECT_EQ(customTyped(u"45"_s), 45);
    EXPECT_FALSE(customTyped(u"0"_s));
    EXPECT_FALSE(customTyped(u"181"_s));
    EXPECT_FALSE(customTyped({}));
}

TEST(TimerRing, IdlePausedRunningAndFocus) {
    // With no timer, the ring shows the chosen custom length (20 shows as 20:00) over an empty
    // arc.
    const Ring idle = ring({.custom = 20});
    EXPECT_EQ(idle.arc, 0);
    EXPECT_EQ(idle.upper, u"20:00"_s);
    EXPECT_EQ(idle.lower, u"ready"_s);

    // The arc is remaining over total: 90 / 300 = 0.3. Ninety seconds prints as 1:30.
    const Ring paused = ring({.exists = true, .paused = true, .remaining = 90, .total = 300});
    EXPECT_TRUE(paused.dim);
    EXPECT_DOUBLE_EQ(paused.arc, 0.3);
    EXPECT_EQ(paused.upper, u"1:30"_s);
    EXPECT_EQ(paused.lower, u"paused"_s);

    // 0.0001 / 300 is far below 0.001, so the test expects the arc held at a minimum of 0.001
    // while any time remains.
    const Ring last = ring({.exists = true, .remaining = 0.0001, .total = 300});
    EXPECT_DOUBLE_EQ(last.arc, 0.001) << "a dot of arc to the very end";
    EXPECT_EQ(last.lower, u"left"_s);

    // In a focus cycle, the lower label names the phase instead of saying "left".
    EXPECT_EQ(
        ring({.exists = true, .focusCycle = true, .focusBreak = true, .remaining = 60, .total = 300}).lower,
        u"break"_s);
    EXPECT_EQ(ring({.exists = true, .focusCycle = true, .remaining = 60, .total = 1500}).lower, u"focus"_s);
}

// Builds a TimerTab over the fixture's timer and state models and its clock. It is sized and shown
// so the child buttons get real geometry for clicks and mapTo.
struct TimerTabTest : CardFixture {
    TimerTab tab{models.timer, models.state, clock};

    TimerTabTest() {
        tab.resize(600, 170);
        tab.show();
    }
};

TEST_F(TimerTabTest, PresetStartsACountdownAndTheControlsRunIt) {
    // In the idle form there are no controls, and the first preset is the one-minute button.
    ASSERT_FALSE(tab.showsControls());
    EXPECT_EQ(tab.presetButtons().front()->text(), u"1 min"_s);
    QTest::mouseClick(tab.presetButtons().front(), Qt::LeftButton);
    ASSERT_TRUE(models.timer.isRunning());
    EXPECT_EQ(models.timer.total(), 60);
    EXPECT_TRUE(tab.showsControls());
    EXPECT_TRUE(tab.isRedrawing());
    EXPECT_EQ(tab.explanationText(),
              u"Timer is running. It keeps counting beside the notch when this closes."_s);
    EXPECT_TRUE(tab.focusHeading().isEmpty());

    // Twenty seconds into the one-minute countdown, 40 seconds remain, which shows as 0:40.
    clock.advance(20);
    EXPECT_EQ(tab.currentRing().upper, u"0:40"_s);
    // The positions are recorded before pausing, so the layout can be compared after the pause
    // button's label changes to Resume.
    const QPoint addAt = tab.addMinuteButton().mapTo(&tab, QPoint());
    const QPoint cancelAt = tab.cancelButton().mapTo(&tab, QPoint());
    QTest::mouseClick(&tab.pauseButton(), Qt::LeftButton);
    EXPECT_EQ(tab.pauseButton().text(), u"Resume"_s);
    EXPECT_EQ(tab.explanationText(), u"Timer is paused. It waits here until you resume it."_s);
    // Lets pending layout work run before the positions are read again.
    QApplication::processEvents();
    EXPECT_EQ(tab.addMinuteButton().mapTo(&tab, QPoint()), addAt) << "the buttons stay put";
    EXPECT_EQ(tab.cancelButton().mapTo(&tab, QPoint()), cancelAt);
    QTest::mouseClick(&tab.addMinuteButton(), Qt::LeftButton);
    // Paused at 40 seconds, one added minute gives 100 seconds (1:40). The total grows from 60 to
    // 120, so the arc is 100/120, not 100/60.
    EXPECT_EQ(tab.currentRing().upper, u"1:40"_s);
    EXPECT_DOUBLE_EQ(tab.currentRing().arc, 100.0 / 120) << "the extra minute raises the ring's whole too";
    // A second click on the same button resumes the timer.
    QTest::mouseClick(&tab.pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(models.timer.isRunning());

    // A countdown that ends while the tab shows returns it to the idle form.
    clock.advance(101);
    EXPECT_FALSE(tab.showsControls());
    EXPECT_FALSE(tab.isRedrawing());
    EXPECT_TRUE(tab.presetButtons().front()->isVisible());
}

TEST_F(TimerTabTest, TheLongestTimeStaysInsideTheRing) {
    // Starts 180 minutes, the longest custom length; one second later the label reaches its
    // longest text, 2:59:59.
    models.timer.start(180 * 60);
    clock.advance(1);
    ASSERT_EQ(tab.currentRing().upper, u"2:59:59"_s);
    // On black, as in the card, so only what the tab draws is light.
    QImage picture(tab.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    tab.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // With a scale of 1, picture pixels and widget coordinates are the same.
    const double scale = 1;
    // The ring is taken to sit at the tab's left edge, ringSize wide and centred vertically. Only
    // the columns of that square are scanned.
    const QPointF centre(TimerTab::ringSize / 2.0, tab.height() / 2.0);
    // The ring's line is 8 wide; the figures keep a few pixels clear of it.
    const double inside = TimerTab::ringSize / 2.0 - 8 - 4;
    int white = 0;
    int outside = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < int(TimerTab::ringSize * scale); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Only near-white pixels count, meaning all three channels are at least 200; anything
            // darker, including the black fill, is skipped.
            if (pixel.red() < 200 || pixel.green() < 200 || pixel.blue() < 200)
                continue;
            ++white;
            // A white pixel at or beyond the clear radius means the figures reach the ring's line.
            if (QLineF(QPointF(x / scale, y / scale), centre).length() >= inside)
                ++outside;
        }
    }
    EXPECT_GT(white, 50) << "the time is drawn";
    EXPECT_EQ(outside, 0) << "white pixels touching or beyond the ring";
}

TEST_F(TimerTabTest, FocusCycleRunsFromTheTabUntilCancelled) {
    // Starting focus sets a round of workLength, and the heading shows the focus label in
    // capitals.
    QTest::mouseClick(&tab.startFocusButton(), Qt::LeftButton);
    ASSERT_TRUE(models.timer.focusRound());
    EXPECT_EQ(models.timer.total(), TimerModel::workLength);
    EXPECT_EQ(tab.focusHeading(), models.timer.focusLabel()->toUpper());
    EXPECT_EQ(tab.currentRing().lower, u"focus"_s);
    // One second past the work length moves the cycle into its break instead of ending it.
    clock.advance(TimerModel::workLength + 1);
    EXPECT_TRUE(tab.showsControls()) << "the cycle goes on into its break";
    EXPECT_EQ(tab.currentRing().lower, u"break"_s);
    // Cancel ends the whole cycle, not only the break.
    QTest::mouseClick(&tab.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(tab.showsControls());
    EXPECT_FALSE(models.timer.focusRound());
}

TEST_F(TimerTabTest, CustomLengthByButtonsOrTyped) {
    // The custom length starts at 20. Plus steps it to 25, and two minuses go 25 → 20 → 15.
    EXPECT_EQ(tab.currentRing().upper, u"20:00"_s);
    QTest::mouseClick(&tab.plusButton(), Qt::LeftButton);
    EXPECT_EQ(tab.custom(), 25);
    EXPECT_EQ(tab.customField().text(), u"25"_s);
    QTest::mouseClick(&tab.minusButton(), Qt::LeftButton);
    QTest::mouseClick(&tab.minusButton(), Qt::LeftButton);
    EXPECT_EQ(tab.custom(), 15);
    EXPECT_EQ(tab.currentRing().upper, u"15:00"_s);

    // Selecting everything makes the next keystroke replace the whole text.
    tab.customField().setFocus();
    tab.customField().selectAll();
    // Zero is refused, so the model keeps 15 even though the field now shows 0.
    QTest::keyClicks(&tab.customField(), u"0"_s);
    EXPECT_EQ(tab.custom(), 15) << "no timer of no length";
    // Typed after the 0, the field reads 099, which parses as 99.
    QTest::keyClicks(&tab.customField(), u"99"_s);
    EXPECT_EQ(tab.customField().text(), u"099"_s);
    EXPECT_EQ(tab.custom(), 99);
    // The text 0999 is 999 minutes, above 180, so the value is ignored.
    QTest::keyClicks(&tab.customField(), u"9"_s);
    EXPECT_EQ(tab.custom(), 99) << "beyond three hours is not taken";
    tab.customField().selectAll();
    QTest::keyClicks(&tab.customField(), u"7"_s);
    EXPECT_EQ(tab.custom(), 7);
    // Return starts a timer of the custom length in minutes: 7 × 60 = 420 seconds.
    QTest::keyClick(&tab.customField(), Qt::Key_Return);
    ASSERT_TRUE(models.timer.isRunning());
    EXPECT_EQ(models.timer.total(), 7 * 60);
    EXPECT_FALSE(tab.customField().hasFocus()) << "the keyboard is given back once the timer starts";
}

} // namespace
