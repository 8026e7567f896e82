// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pointer/PointerController.h"

#include "panel/NotchFixture.h"
#include "platform/fake/FakeActiveWindowInfo.h"
#include "platform/fake/FakeKeyboardState.h"
#include "platform/fake/FakePointerSource.h"

#include <gtest/gtest.h>

namespace {

// On the fixture's laptop screen: the bare notch spans x 663.5 … 848.5 and
// y 0 … 24; the open card x 422 … 1090 and y 0 … 226.
const QPointF onNotch(756, 10);
// This point lies outside both the notch and the open card, and outside the three-point mouse
// margin of either.
const QPointF farAway(200, 700);
// The point sits `distance` points straight below the open card's bottom edge at y 226, on the
// notch's centre line.
QPointF belowCard(double distance) {
    return {756, 226 + distance};
}

struct PointerControllerTest : ::testing::Test, NotchFixture {
    FakePointerSource pointer;
    FakeKeyboardState keyboard;
    FakeActiveWindowInfo windows;
    std::unique_ptr<PointerController> controller;
    // Records every value passed to setTakesMouse in order, so tests read the latest with back().
    std::vector<bool> takesMouse;
    int calendarRefreshes = 0;

    void SetUp() override {
        placeOnLaptop();
        createController();
    }

    // Tests that change the fakes' starting state call this again, so that the controller's first
    // read of them can be tested. followPointer must come after the hooks are set, or early calls
    // would be lost.
    void createController() {
        controller = std::make_unique<PointerController>(
            PointerController::Targets{models->state, models->music, models->keys}, *placement, scheduler,
            PointerController::Inputs{pointer, keyboard, windows});
        controller->setTakesMouse = [this](bool takes) { takesMouse.push_back(takes); };
        controller->refreshCalendar = [this] { ++calendarRefreshes; };
        controller->followPointer();
    }

    bool isOpen() const { return models->state.isOpen(); }

    // An assertion inside a void helper only ends this helper, not the calling test.
    void openByHover() {
        pointer.moveTo(onNotch);
        scheduler.advance(PointerController::openDelay);
        ASSERT_TRUE(isOpen());
    }
};

// A rest of 0.05 s followed by leaving does not open the notch. A rest of 0.1 s does. Opening also
// refreshes the calendar exactly once.
TEST_F(PointerControllerTest, RestingOnTheNotchOpensItAfterTheDelay) {
    pointer.moveTo(onNotch);
    scheduler.advance(0.05);
    pointer.moveTo(farAway);
    scheduler.advance(1);
    EXPECT_FALSE(isOpen()) << "left after 0.05 s";

    pointer.moveTo(onNotch);
    scheduler.advance(0.1);
    EXPECT_TRUE(isOpen()) << "rested 0.1 s";
    EXPECT_EQ(calendarRefreshes, 1);
}

// Hidden while nothing is live, only the strip at the top opens the card:
// resting below it, over a maximised window's title, opens nothing.
TEST_F(PointerControllerTest, TheHiddenNotchOpensFromItsStripOnly) {
    // y 10 lies inside the bare notch but below the hidden strip, so the notch neither opens nor
    // takes the mouse there. At y 1 it does.
    models->state.setHideWhenIdle(true);
    pointer.moveTo(onNotch);
    scheduler.advance(1);
    EXPECT_FALSE(isOpen()) << "below the strip";
    EXPECT_EQ(takesMouse.back(), false);

    pointer.moveTo({756, 1});
    scheduler.advance(PointerController::openDelay);
    EXPECT_TRUE(isOpen()) << "on the strip";
}

// Quiet over a full-screen program, the notch takes no hover at all.
TEST_F(PointerControllerTest, TheQuietHiddenNotchOpensNowhere) {
    // Quiet blocks hover even on the strip at y 1 that opens the hidden notch.
    models->state.setQuiet(true);
    pointer.moveTo({756, 1});
    scheduler.advance(1);
    EXPECT_FALSE(isOpen());
}

// The notch is open 0.05 + 0.04 = 0.09 s after the first move. So the second move, still on the
// notch, did not restart the wait.
TEST_F(PointerControllerTest, MovesWhileOpeningKeepTheFirstDeadline) {
    pointer.moveTo(onNotch);
    scheduler.advance(0.05);
    pointer.moveTo(onNotch + QPointF(20, 2));
    scheduler.advance(0.04);
    EXPECT_TRUE(isOpen());
}

// placeQuietly moves the pointer with no event. The controller must look at the pointer again when
// the delay ends, rather than trust the last event.
TEST_F(PointerControllerTest, OpensOnlyIfThePointerIsStillThereWhenTheDelayEnds) {
    pointer.moveTo(onNotch);
    // Gone without any event the controller could see (the poll comes later).
    pointer.placeQuietly(farAway);
    scheduler.advance(0.1);
    EXPECT_FALSE(isOpen());
}

// The keep-open margin covers 10 points below the card but not 20. Leaving for 0.2 s and coming
// back cancels the close. A continuous absence closes the card somewhere between 0.27 and 0.29 s.
TEST_F(PointerControllerTest, LeavingTheOpenCardClosesItAfterTheDelay) {
    openByHover();

    pointer.moveTo(belowCard(10));
    scheduler.advance(2);
    EXPECT_TRUE(isOpen()) << "10 points away is within the keep-open margin";

    pointer.moveTo(belowCard(20));
    scheduler.advance(0.2);
    pointer.moveTo(belowCard(5));
    scheduler.advance(2);
    EXPECT_TRUE(isOpen()) << "away for 0.2 s and back";

    pointer.moveTo(belowCard(20));
    scheduler.advance(0.27);
    EXPECT_TRUE(isOpen());
    scheduler.advance(0.02);
    EXPECT_FALSE(isOpen()) << "away for 0.29 s";
}

// While buttonHeld returns true, being away never closes the card. After release, no event
// arrives, so the next poll must notice the pointer is away and then wait out the close delay.
TEST_F(PointerControllerTest, ADragThatLeavesTheCardKeepsItOpenUntilTheButtonComesUp) {
    bool held = false;
    controller->buttonHeld = [&held] { return held; };
    openByHover();
    held = true;
    pointer.moveTo(farAway);
    scheduler.advance(3);
    EXPECT_TRUE(isOpen()) << "the button is still down";
    held = false;
    scheduler.advance(PointerController::pollInterval + PointerController::closeDelay + 0.01);
    EXPECT_FALSE(isOpen()) << "released away from the card";
}

// Closed at 0.2 + 0.09 = 0.29 s after the first move out: moving further away did not restart the
// close countdown.
TEST_F(PointerControllerTest, MovesWhileClosingKeepTheFirstDeadline) {
    openByHover();
    pointer.moveTo(belowCard(20));
    scheduler.advance(0.2);
    pointer.moveTo(belowCard(40));
    scheduler.advance(0.09);
    EXPECT_FALSE(isOpen());
}

// Unpinning alone sends no pointer event, so the wait allows one poll interval plus the close
// delay.
TEST_F(PointerControllerTest, PinnedCardStaysOpenUntilUnpinned) {
    models->state.open();
    models->state.setPinned(true);
    pointer.moveTo(farAway);
    scheduler.advance(4);
    EXPECT_TRUE(isOpen());

    models->state.setPinned(false);
    // No pointer event: the next poll schedules the close.
    scheduler.advance(PointerController::pollInterval + PointerController::closeDelay + 0.01);
    EXPECT_FALSE(isOpen());
}

// A card held open ignores time and distance and closes only on a press outside the card itself.
// Even a press inside the keep-open margin counts as outside.
TEST_F(PointerControllerTest, ACardHeldOpenClosesOnAPressOutsideItOnly) {
    models->state.open(Tab::lyrics);
    models->state.setHeldOpen(true);
    pointer.moveTo(farAway);
    scheduler.advance(60);
    EXPECT_TRUE(isOpen()) << "held open with the pointer elsewhere";

    pointer.moveTo({756, 200});
    pointer.press();
    EXPECT_TRUE(isOpen()) << "a press on the card";
    pointer.moveTo(belowCard(10));
    pointer.press();
    EXPECT_FALSE(isOpen()) << "a press outside, even within the keep-open margin";

    // Once the pointer has been on a held card, leaving it closes it as a hovered one.
    models->state.open(Tab::lyrics);
    models->state.setHeldOpen(true);
    pointer.moveTo({756, 200});
    scheduler.advance(5);
    pointer.moveTo(farAway);
    // Leaving clears heldOpen at once, and the card then closes after the ordinary close delay.
    EXPECT_FALSE(models->state.heldOpen());
    scheduler.advance(PointerController::closeDelay + 0.01);
    EXPECT_FALSE(isOpen()) << "the pointer came and went";

    // A card the pointer opened closes by the pointer leaving, not by a press.
    openByHover();
    // The quiet move means no leave event starts a close, so the press alone is tested.
    pointer.placeQuietly(belowCard(5));
    pointer.press();
    EXPECT_TRUE(isOpen());
}

// With hover opening off, resting on the notch opens nothing, but the notch still reports that it
// takes the mouse.
TEST_F(PointerControllerTest, HoverOpensOffNeverOpensButStillTakesClicks) {
    models->state.setHoverOpens(false);
    pointer.moveTo(onNotch);
    scheduler.advance(2);
    EXPECT_FALSE(isOpen());
    ASSERT_FALSE(takesMouse.empty());
    EXPECT_TRUE(takesMouse.back()) << "a click can still open it";
}

// The edges are the bare notch's right side at 848.5, its bottom at 24 and its left at 663.5.
// Points 2.9 beyond an edge are taken and points 3.1 beyond are not. The hook and the takesMouse()
// getter must agree at every point.
TEST_F(PointerControllerTest, TakesMouseEventsOnlyWithinThreePointsOfTheShape) {
    struct Case {
        QPointF where;
        bool takes;
    };
    const Case cases[] = {
        {onNotch, true},         {{848.5 + 2.9, 10}, true}, {{848.5 + 3.1, 10}, false},
        {{756, 24 + 2.9}, true}, {{756, 24 + 3.1}, false},  {{663.5 - 3.1, 0}, false},
        {farAway, false},
    };
    models->state.setHoverOpens(false); // keep the shape still
    for (const Case& c : cases) {
        pointer.moveTo(c.where);
        ASSERT_FALSE(takesMouse.empty());
        EXPECT_EQ(takesMouse.back(), c.takes) << c.where.x() << ", " << c.where.y();
        EXPECT_EQ(controller->takesMouse(), c.takes);
    }
}

// The open card's whole rectangle takes the mouse, out to x 422. At y 235, nine points below its
// bottom, it does not.
TEST_F(PointerControllerTest, TheOpenCardTakesMouseEventsOverItsWholeShape) {
    openByHover();
    pointer.moveTo({430, 200});
    EXPECT_TRUE(takesMouse.back());
    pointer.moveTo({430, 235});
    EXPECT_FALSE(takesMouse.back());
}

// The fixture is never placed, so moving the pointer and letting time pass must neither call the
// hook nor open the card.
TEST_F(PointerControllerTest, NothingHappensBeforeTheFirstPlacement) {
    NotchFixture unplaced;
    PointerController early({unplaced.models->state, unplaced.models->music, unplaced.models->keys},
                            *unplaced.placement, unplaced.scheduler,
                            PointerController::Inputs{pointer, keyboard, windows});
    bool called = false;
    early.setTakesMouse = [&called](bool) { called = true; };
    early.followPointer();
    pointer.moveTo(onNotch);
    unplaced.scheduler.advance(1);
    EXPECT_FALSE(called);
    EXPECT_FALSE(unplaced.models->state.isOpen());
}

// The peek shows at once. It is still there after 1.7 s and gone after 1.81 s. The second argument
// of setCapsLock turns off the change event, so only the poll can find the new state.
TEST_F(PointerControllerTest, CapsLockChangesRaiseAPeek) {
    keyboard.setCapsLock(true);
    EXPECT_EQ(models->state.peek(), Peek::capsLock(true));
    scheduler.advance(1.7);
    EXPECT_TRUE(models->state.peek().has_value());
    scheduler.advance(0.11);
    EXPECT_FALSE(models->state.peek().has_value()) << "shown for 1.8 s";

    // A change no event reported is found by the poll, which runs while the
    // pointer is on the notch.
    models->state.setHoverOpens(false);
    pointer.moveTo(onNotch);
    keyboard.setCapsLock(false, false);
    scheduler.advance(PointerController::pollInterval);
    EXPECT_EQ(models->state.peek(), Peek::capsLock(false));
}

// With nothing open and the pointer away, there is no polling and no global pointer tracking. On
// the notch, polling starts, but the notch's own window supplies the pointer position. A card
// opened without the pointer needs both.
TEST_F(PointerControllerTest, PollsAndFollowsThePointerEverywhereOnlyWhileNeeded) {
    pointer.moveTo(farAway);
    EXPECT_FALSE(controller->isPolling()) << "away from the closed notch nothing runs";
    EXPECT_FALSE(pointer.followsEverywhere());

    models->state.setHoverOpens(false);
    pointer.moveTo(onNotch);
    EXPECT_TRUE(controller->isPolling()) << "on the notch";
    EXPECT_FALSE(pointer.followsEverywhere()) << "the notch's own window reports the pointer there";
    pointer.moveTo(farAway);
    EXPECT_FALSE(controller->isPolling());

    // Opened without the pointer (the status menu): the keep-open margin and a
    // press outside a held card need the pointer everywhere.
    models->state.open();
    EXPECT_TRUE(controller->isPolling());
    EXPECT_TRUE(pointer.followsEverywhere());
    scheduler.advance(PointerController::pollInterval + PointerController::closeDelay + 0.01);
    EXPECT_FALSE(isOpen()) << "the poll found the pointer away";
    EXPECT_FALSE(controller->isPolling());
    EXPECT_FALSE(pointer.followsEverywhere());
}

// The quiet move to farAway is found only by the poll. The poll then drops the mouse and stops
// itself.
TEST_F(PointerControllerTest, APointerThatLeftUnseenIsFoundByThePoll) {
    models->state.setHoverOpens(false);
    pointer.moveTo(onNotch);
    ASSERT_TRUE(takesMouse.back());
    pointer.placeQuietly(farAway);
    scheduler.advance(PointerController::pollInterval);
    EXPECT_FALSE(takesMouse.back());
    EXPECT_FALSE(controller->isPolling());
}

// Caps lock that is already on when the controller is built is read as the current state, not
// shown as a change.
TEST_F(PointerControllerTest, CapsLockStateAtLaunchIsNoChange) {
    keyboard.setCapsLock(true, false);
    createController();
    EXPECT_TRUE(controller->capsLock());
    scheduler.advance(1);
    EXPECT_FALSE(models->state.peek().has_value());
}

// With the peek off, the state is still tracked. So turning the peek back on later shows nothing
// for a state already known.
TEST_F(PointerControllerTest, CapsLockWithThePeekTurnedOffIsOnlyRemembered) {
    models->state.setShowCapsLock(false);
    keyboard.setCapsLock(true);
    EXPECT_TRUE(controller->capsLock());
    EXPECT_FALSE(models->state.peek().has_value());

    models->state.setShowCapsLock(true);
    scheduler.advance(1);
    EXPECT_FALSE(models->state.peek().has_value()) << "the state already seen is no change";
}

// Quiet follows the window manager's full-screen events and the quietFullScreen setting, and
// updates at once when either changes.
TEST_F(PointerControllerTest, FullScreenWindowMakesTheNotchQuiet) {
    windows.setFullScreen(true);
    EXPECT_TRUE(models->state.quiet()) << "as the window manager says so";

    windows.setFullScreen(false);
    EXPECT_FALSE(models->state.quiet());

    windows.setFullScreen(true);
    ASSERT_TRUE(models->state.quiet());
    models->state.setQuietFullScreen(false);
    EXPECT_FALSE(models->state.quiet()) << "the setting turned off while in full screen";
    models->state.setQuietFullScreen(true);
    EXPECT_TRUE(models->state.quiet()) << "and on again";

    // Nothing is polled: with no event, an hour changes nothing.
    windows.fullScreen = false;
    scheduler.advance(3600);
    EXPECT_TRUE(models->state.quiet());
}

// A full-screen state that already holds when the controller is built is read at construction.
TEST_F(PointerControllerTest, AFullScreenWindowAtStartIsQuietAtOnce) {
    controller.reset();
    windows.fullScreen = true;
    createController();
    EXPECT_TRUE(models->state.quiet());
}

// While quiet, a caps lock change raises no peek.
TEST_F(PointerControllerTest, QuietDropsTheCapsLockPeek) {
    windows.setFullScreen(true);
    keyboard.setCapsLock(true);
    EXPECT_FALSE(models->state.peek().has_value());
}

} // namespace
