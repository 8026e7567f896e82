// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pointer/SwipeDetector.h"

#include "panel/NotchFixture.h"

#include <gtest/gtest.h>

namespace {

using Phase = ScrollSample::Phase;

// The rig holds the detector plus the hooks' inputs and outputs. It is kept apart from the gtest
// fixture so IgnoredScrolls can build a fresh rig for each case.
struct SwipeRig : NotchFixture {
    SwipeDetector detector{models->state, scheduler};
    bool hasSong = true;
    std::vector<bool> swipes; // true: left

    SwipeRig() {
        detector.hasSong = [this] { return hasSong; };
        detector.onSwipe = [this](bool left) { swipes.push_back(left); };
    }

    // Samples are precise by default, as from a touchpad. Tests turn that off to mimic a mouse
    // wheel.
    static ScrollSample sample(double dx, double dy, Phase phase, bool inverted = false) {
        ScrollSample s;
        s.precise = true;
        s.deltaX = dx;
        s.deltaY = dy;
        s.phase = phase;
        s.inverted = inverted;
        return s;
    }

    // A gesture with phases: begin, `steps` equal moves adding up to (dx, dy), end.
    void gesture(double dx, double dy, int steps = 10, bool inverted = false) {
        detector.scrolled(sample(0, 0, Phase::began, inverted));
        for (int i = 0; i < steps; ++i) {
            detector.scrolled(sample(dx / steps, dy / steps, Phase::changed, inverted));
            scheduler.advance(0.016);
        }
        detector.scrolled(sample(0, 0, Phase::ended, inverted));
    }

    // The same without phases, as X11 delivers it: events 16 ms apart.
    void unphasedGesture(double dx, double dy, int steps = 10) {
        for (int i = 0; i < steps; ++i) {
            detector.scrolled(sample(dx / steps, dy / steps, Phase::none));
            scheduler.advance(0.016);
        }
    }
};

struct SwipeDetectorTest : ::testing::Test, SwipeRig {};

// Without natural scrolling a delta opposes the fingers: fingers moving left give positive deltas.
TEST_F(SwipeDetectorTest, SixtyPointSwipeFiresExactlyOnce) {
    gesture(60, 0);
    EXPECT_EQ(swipes, std::vector<bool>{true}) << "fingers to the left: next";
    gesture(-60, 0);
    EXPECT_EQ(swipes, (std::vector<bool>{true, false})) << "fingers to the right: previous";
}

// With the inverted flag, a negative delta means the fingers moved left, so it fires the same
// swipe as an uninverted +60.
TEST_F(SwipeDetectorTest, NaturalScrollingFollowsTheFingers) {
    gesture(-60, 0, 10, true);
    EXPECT_EQ(swipes, std::vector<bool>{true});
}

// 300 points, well past the threshold, still fires only once before the ended phase.
TEST_F(SwipeDetectorTest, OneSwipePerGestureHoweverLong) {
    gesture(300, 0, 30);
    EXPECT_EQ(swipes.size(), 1u);
}

// Together these cases show the threshold lies between 45 and 60. Vertical movement larger than
// horizontal wins. The distance does not carry across an ended phase. Imprecise and momentum
// samples never count.
TEST_F(SwipeDetectorTest, IgnoredScrolls) {
    struct Case {
        const char* name;
        std::function<void(SwipeRig&)> setUp;
    };
    const Case cases[] = {
        {"mostly vertical", [](SwipeRig& t) { t.gesture(60, 80); }},
        {"short of the threshold", [](SwipeRig& t) { t.gesture(45, 0); }},
        {"no song",
         [](SwipeRig& t) {
             t.hasSong = false;
             t.gesture(60, 0);
         }},
        {"lyrics tab open",
         [](SwipeRig& t) {
             t.models->state.open(Tab::lyrics);
             t.gesture(60, 0);
         }},
        {"mouse wheel",
         [](SwipeRig& t) {
             for (int i = 0; i < 10; ++i) {
                 ScrollSample s = sample(15, 0, Phase::none);
                 s.precise = false;
                 t.detector.scrolled(s);
             }
         }},
        {"momentum after the fingers lifted",
         [](SwipeRig& t) {
             for (int i = 0; i < 10; ++i) {
                 ScrollSample s = sample(15, 0, Phase::changed);
                 s.momentum = true;
                 t.detector.scrolled(s);
             }
         }},
        {"two halves of separate gestures",
         [](SwipeRig& t) {
             t.gesture(30, 0);
             t.gesture(30, 0);
         }},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case, so no distance, gesture or swipe from one case leaks into the
        // next.
        SwipeRig fresh;
        c.setUp(fresh);
        EXPECT_TRUE(fresh.swipes.empty()) << c.name;
    }
}

// Only the lyrics tab blocks swipes, as the ignored cases show. The home tab does not.
TEST_F(SwipeDetectorTest, OpenHomeTabStillSwipes) {
    models->state.open(Tab::home);
    gesture(60, 0);
    EXPECT_EQ(swipes.size(), 1u);
}

// Back-to-back phaseless runs, with only 16 ms between samples, form one gesture, so only one
// swipe fires. After gesturePause of silence, a new gesture can fire again.
TEST_F(SwipeDetectorTest, WithoutPhasesAPauseSeparatesGestures) {
    unphasedGesture(60, 0);
    unphasedGesture(60, 0);
    EXPECT_EQ(swipes.size(), 1u) << "no pause: still the same gesture";

    scheduler.advance(SwipeDetector::gesturePause);
    unphasedGesture(-60, 0);
    EXPECT_EQ(swipes, (std::vector<bool>{true, false}));
}

// Two 30-point runs separated by a pause do not add up to 60.
TEST_F(SwipeDetectorTest, WithoutPhasesAPauseForgetsTheDistance) {
    unphasedGesture(30, 0);
    scheduler.advance(SwipeDetector::gesturePause);
    unphasedGesture(30, 0);
    EXPECT_TRUE(swipes.empty());
}

} // namespace
