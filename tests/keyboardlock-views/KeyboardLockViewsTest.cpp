// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboardlock/KeyboardLockViews.h"

#include "core/keyboardlock/KeyboardLock.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "ui/keyboardlock/CleanTab.h"
#include "ui/keyboardlock/CoverView.h"

#include <cstdlib>

#include <QTest>

#include <gtest/gtest.h>

namespace {

// ignoredText uses the singular only for 1. ringFraction divides the first argument by the second,
// so 30 and 60 give 0.5, and a zero second argument gives 0 whatever the first is.
TEST(KeyboardLockViews, Texts) {
    EXPECT_EQ(KeyboardLockViews::ignoredText(0), "0 key presses ignored");
    EXPECT_EQ(KeyboardLockViews::ignoredText(1), "1 key press ignored");
    EXPECT_EQ(KeyboardLockViews::ignoredText(2), "2 key presses ignored");
    EXPECT_EQ(KeyboardLockViews::coverTitle(true), "Keyboard locked");
    EXPECT_EQ(KeyboardLockViews::coverTitle(false), "Click anywhere to lock the keys again");

    EXPECT_EQ(KeyboardLockViews::ringFraction(30, 60), 0.5);
    EXPECT_EQ(KeyboardLockViews::ringFraction(0, 0), 0) << "unlocked";
    EXPECT_EQ(KeyboardLockViews::ringFraction(5, 0), 0);

    // The choices are compared in order as label and length pairs, so adding or reordering a
    // choice fails here.
    std::vector<std::pair<QString, double>> choices;
    for (const auto& choice : KeyboardLockViews::choices())
        choices.emplace_back(choice.label, choice.seconds);
    const std::vector<std::pair<QString, double>> expected{
        {"30 sec", 30}, {"1 min", 60}, {"2 min", 120}, {"5 min", 300}};
    EXPECT_EQ(choices, expected);
}

// The services member used by lock comes from the FakeKeyboardLockPlatform base. A base is built
// before these members, so services exists when lock is built.
class KeyboardLockViewTest : public ::testing::Test, public FakeKeyboardLockPlatform {
public:
    ManualScheduler time;
    KeyboardLock lock{time, time, &services};
    MemorySettingsStore settings;
    NotchState state{settings, time};
};

TEST_F(KeyboardLockViewTest, CleanTabButtonsLockForTheirLengthAndUnlock) {
    CleanTab tab(lock, state, time);
    tab.resize(600, 170);
    const double lengths[] = {30, 60, 120, 300};
    // Button rects are read again on every turn because the layout follows the lock. There are
    // four length buttons while unlocked and one Unlock button while locked. Button i locks for
    // lengths[i] seconds.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::vector<QRectF> buttons = tab.buttonRects();
        ASSERT_EQ(buttons.size(), 4u);
        QTest::mouseClick(&tab, Qt::LeftButton, {}, buttons[i].center().toPoint());
        ASSERT_TRUE(lock.isLocked());
        EXPECT_EQ(lock.total(), lengths[i]);

        const std::vector<QRectF> unlock = tab.buttonRects();
        ASSERT_EQ(unlock.size(), 1u) << "only Unlock now while locked";
        QTest::mouseClick(&tab, Qt::LeftButton, {}, unlock[0].center().toPoint());
        EXPECT_FALSE(lock.isLocked());
    }
}

TEST_F(KeyboardLockViewTest, CoverUnlocksOnItsButtonOnly) {
    lock.lock(60);
    CoverView cover(lock, time, state);
    cover.resize(1512, 982);
    // The cover is made screen-sized so that the point 20,20 lies away from the unlock button.
    QTest::mouseClick(&cover, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(lock.isLocked()) << "a click beside the button keeps the lock";
    QTest::mouseClick(&cover, Qt::LeftButton, {}, cover.unlockButtonRect().center().toPoint());
    EXPECT_FALSE(lock.isLocked());
}

TEST_F(KeyboardLockViewTest, TheCoverTakesTheChosenAccent) {
    lock.lock(60);
    CoverView cover(lock, time, state);
    cover.resize(1512, 982);
    // Samples every second row and column and counts pixels whose red, green and blue differences
    // from the given color add up to less than 8.
    const auto count = [&cover](const QColor& color) {
        const QImage picture = cover.grab().toImage();
        int found = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2) {
                const QColor pixel = picture.pixelColor(x, y);
                found += std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                             std::abs(pixel.blue() - color.blue()) <
                         8;
            }
        return found;
    };
    // The accent is set after the cover is built, so this passes only if the cover follows an
    // accent chosen later.
    state.setAccentName(QStringLiteral("Mint"));
    EXPECT_GT(count(state.accent()), 100) << "ring, counter and button in the accent";
    // No part of the cover may be left in amber.
    EXPECT_EQ(count(Theme::amber()), 0) << "no amber left";
}

} // namespace
