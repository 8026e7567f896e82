// SPDX-License-Identifier: GPL-3.0-or-later
// The open card's frame: tab bar, indicators and the tab slots.
#include "ui/open/OpenView.h"

#include "CardFixture.h"
#include "CardForTests.h"
#include "core/state/Theme.h"
#include "ui/open/OpenCard.h"
#include "ui/open/OpenLayout.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace OpenLayout;

TEST(OpenLayoutTest, TabButtonsStayClearOfTheCameraHousing) {
    const QSizeF notch{185, 32};
    // With both indicators shown, a wide countdown and the settings button.
    const Header layout = header(notch, {52, 44});
    const double left = double(allTabs.size() - 1);
    ASSERT_EQ(layout.leftButtons.size(), allTabs.size() - 1) << "every tab but settings";
    EXPECT_EQ(layout.leftButtons.front().left(), 18);
    // Buttons are 26 wide with 3 between them, starting at 18. For example, seven buttons end at
    // 18 + 182 + 18 = 218, left of the housing at 227.5.
    EXPECT_EQ(layout.leftButtons.back().right(), 18 + left * 26 + (left - 1) * 3);
    EXPECT_EQ(layout.settingsButton.right(), 640 - 18);
    // The gap must exceed the notch by at least 12, which is 197 for a 185-wide notch.
    EXPECT_GE(layout.gapRight - layout.gapLeft, notch.width() + 12);
    // The housing sits in the middle of the card; nothing may overlap it.
    const double housingLeft = (640 - notch.width()) / 2;
    const double housingRight = housingLeft + notch.width();
    EXPECT_LE(layout.gapLeft, housingLeft);
    for (const QRectF& indicator : layout.indicators)
        EXPECT_GE(indicator.left(), housingRight);
    EXPECT_LT(layout.indicators[1].right(), layout.settingsButton.left());
    // The y value of 16 is half the notch height of 32.
    EXPECT_EQ(layout.leftButtons.front().center().y(), 16)
        << "buttons centred in a header as high as the notch";
    // The content rect leaves 20 on each side (20 + 600 + 20 = 640) and starts at 40, below the
    // 32-high header.
    EXPECT_EQ(contentRect(notch), QRectF(20, 40, 600, 170));
}

TEST(OpenLayoutTest, BatteryIndicatorColours) {
    struct Case {
        const char* name;
        OpenLayout::BatteryReading battery;
        bool shown;
        QString symbol;
        QColor color;
    };
    // The 20 and 21 cases pin the low threshold: 20 % unplugged is red and 21 % is dim. Being
    // plugged in wins over a low level, so 5 % shows the green bolt.
    const Case cases[] = {
        {"no battery", {false, 80, false}, false, {}, {}},
        {"20 % unplugged is low", {true, 20, false}, true, "battery.75percent", Theme::red()},
        {"21 % unplugged", {true, 21, false}, true, "battery.75percent", Theme::dim()},
        {"plugged in at 5 %", {true, 5, true}, true, "bolt.fill", Theme::green()},
    };
    for (const Case& c : cases) {
        const BatteryIndicator indicator = batteryIndicator(c.battery);
        EXPECT_EQ(indicator.shown, c.shown) << c.name;
        // A hidden indicator has no symbol, colour or text worth checking.
        if (!c.shown)
            continue;
        EXPECT_EQ(indicator.symbol, c.symbol) << c.name;
        EXPECT_EQ(indicator.color, c.color) << c.name;
        // The text is the percentage followed by a percent sign, so 20 becomes "20%".
        EXPECT_EQ(indicator.text, QString::number(c.battery.percent) + "%") << c.name;
    }
}

// The extras are declared before the card because the card is built from their parts. The card is
// a raw pointer, which the destructor deletes.
struct OpenViewTest : CardFixture {
    CardExtras extras{settings, clock};
    OpenView* card = makeOpenCard(extras.parts(models, clock));

    OpenViewTest() { card->show(); }
    ~OpenViewTest() override { delete card; }
};

TEST_F(OpenViewTest, ClickingATabButtonSelectsItsTabAndShowsItsContent) {
    ASSERT_EQ(models.state.tab(), Tab::home);
    EXPECT_TRUE(card->tabContent(Tab::home)->isVisible());
    EXPECT_TRUE(card->tabButton(Tab::home)->isSelected());
    EXPECT_EQ(card->tabButton(Tab::stats)->toolTip(), QStringLiteral("This computer"));

    // The loop ends on home, so returning to the starting tab is checked as well.
    for (Tab tab : {Tab::lyrics, Tab::timer, Tab::notes, Tab::clean, Tab::stats, Tab::mirror, Tab::settings,
                    Tab::home}) {
        QTest::mouseClick(card->tabButton(tab), Qt::LeftButton);
        EXPECT_EQ(models.state.tab(), tab);
        for (Tab other : allTabs) {
            SCOPED_TRACE(tabName(other).toStdString());
            EXPECT_EQ(card->tabButton(other)->isSelected(), other == tab);
            ASSERT_NE(card->tabContent(other), nullptr) << "every tab has its view";
            EXPECT_EQ(card->tabContent(other)->isVisible(), other == tab);
        }
    }
    // Settings is selected first, and the spy is attached only after that. The spy therefore
    // counts just the second click on the already selected tab.
    QTest::mouseClick(card->tabButton(Tab::settings), Qt::LeftButton);

    QSignalSpy changes(&models.state, &NotchState::tabChanged);
    QTest::mouseClick(card->tabButton(Tab::settings), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0) << "clicking the selected tab again changes nothing";
}

TEST_F(OpenViewTest, EveryTabsViewTakesTheChosenAccent) {
    for (Tab tab : allTabs) {
        SCOPED_TRACE(tabName(tab).toStdString());
        // Amber is set before each tab switch, so every tab is first drawn in Amber and then
        // compared after the switch to Sky.
        models.state.setAccentName(QStringLiteral("Amber"));
        models.state.setTab(tab);
        // Without a camera the mirror shows only its sentence, in no accent at all.
        if (tab == Tab::mirror && models.mirror.noCamera())
            continue;
        QWidget* content = card->tabContent(tab);
        const QImage amber = content->grab().toImage();
        models.state.setAccentName(QStringLiteral("Sky"));
        EXPECT_NE(content->grab().toImage(), amber);
    }
}

TEST_F(OpenViewTest, SelectedButtonIsBlackOnTheAccent) {
    models.state.setAccentName(QStringLiteral("Mint"));
    const QImage picture = card->tabButton(Tab::home)->grab().toImage();
    // x = 3 at half height lies on the capsule's edge. Only rgb() is compared, so alpha is
    // ignored.
    const QColor middleOfCapsuleEdge = picture.pixelColor(3, picture.height() / 2);
    EXPECT_EQ(middleOfCapsuleEdge.rgb(), models.state.accent().rgb());
    const TabButtonColors other = tabButtonColors(false, models.state.accent());
    EXPECT_EQ(other.symbol, Theme::dim());
    EXPECT_EQ(tabButtonColors(true, models.state.accent()).symbol, QColor(Qt::black));
}

TEST_F(OpenViewTest, TimerIndicatorFollowsTheCountdownExceptOnTheTimerTab) {
    EXPECT_FALSE(card->timerIndicator().isVisible());
    models.timer.start(60);
    ASSERT_TRUE(card->timerIndicator().isVisible());
    EXPECT_EQ(card->timerIndicator().text(), QStringLiteral("1:00"));
    EXPECT_EQ(card->timerIndicator().color(), models.state.accent());
    // After 15.5 seconds of a 60-second countdown, 44.5 seconds remain and show as 0:45.
    clock.advance(15.5);
    EXPECT_EQ(card->timerIndicator().text(), QStringLiteral("0:45"));

    models.state.setTab(Tab::timer);
    EXPECT_FALSE(card->timerIndicator().isVisible());
    models.state.setTab(Tab::notes);
    EXPECT_TRUE(card->timerIndicator().isVisible());

    models.timer.pause();
    EXPECT_TRUE(card->timerIndicator().isVisible()) << "a paused countdown still shows";
    EXPECT_EQ(card->timerIndicator().color(), Theme::dim());
    // Paused, the countdown ignores 30 more seconds of clock time and still reads 0:45.
    clock.advance(30);
    EXPECT_EQ(card->timerIndicator().text(), QStringLiteral("0:45"));

    models.timer.cancel();
    EXPECT_FALSE(card->timerIndicator().isVisible());
}

TEST_F(OpenViewTest, BatteryIndicatorFollowsItsSource) {
    EXPECT_FALSE(card->batteryIndicator().isVisible()) << "no battery until one reports";
    card->setBattery({true, 57, false});
    ASSERT_TRUE(card->batteryIndicator().isVisible());
    EXPECT_EQ(card->batteryIndicator().indicator().text, QStringLiteral("57%"));
    const QRect battery = card->batteryIndicator().geometry();
    EXPECT_LT(battery.right(), card->tabButton(Tab::settings)->geometry().left());
    // (640 + 185) / 2 = 412.5 is the housing's right edge, so the battery sits wholly to its
    // right.
    EXPECT_GT(battery.left(), (640 + 185) / 2);

    models.timer.start(60);
    // With a countdown running, the timer indicator comes before the battery, and its right edge
    // is left of the battery's left edge.
    EXPECT_LT(card->timerIndicator().geometry().right(), battery.left()) << "timer first, then the battery";
    card->setBattery({false, 0, false});
    EXPECT_FALSE(card->batteryIndicator().isVisible());
}

} // namespace
