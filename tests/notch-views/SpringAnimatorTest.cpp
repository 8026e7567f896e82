// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/SpringAnimator.h"

#include "ui/notch/NotchRootView.h"
#include "ui/widgets/PressStyle.h"

#include <cmath>
#include <numbers>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One frame at 60 Hz is the step every test uses, except the frame-rate comparison.
constexpr double frame = 1.0 / 60;

struct Motion {
    double peak = 0;
    // This stays -1 if the spring is still moving after the 600-frame cap, which is ten seconds.
    double settledAfter = -1;
};

// Moves a channel from 0 to 1 in 60 Hz frames and records the highest value
// and when it came to rest.
Motion runFromZeroToOne(Spring spring) {
    SpringAnimator animator(1);
    QSignalSpy settled(&animator, &SpringAnimator::settled);
    animator.animateTo(0, 1, spring);
    Motion run;
    for (int i = 1; i <= 600 && animator.isMoving(); ++i) {
        animator.advance(frame);
        run.peak = std::max(run.peak, animator.value(0));
        // Time is counted in whole frames, so this records the end of the first frame that left
        // the animator at rest.
        if (!animator.isMoving())
            run.settledAfter = i * frame;
    }
    // The settled signal fires once per run, not once for every frame spent at rest.
    EXPECT_EQ(settled.count(), 1);
    return run;
}

double expectedOvershoot(double dampingFraction) {
    // This is the peak overshoot of an underdamped second-order spring, exp(-ζπ / √(1 - ζ²)),
    // meaningful only for a damping fraction below one. For ζ = 0.5: 0.5π / 0.866 ≈ 1.814, and
    // exp(-1.814) ≈ 0.163.
    return std::exp(-dampingFraction * std::numbers::pi / std::sqrt(1 - dampingFraction * dampingFraction));
}

TEST(SpringAnimatorTest, OvershootsAsTheDampingFractionSays) {
    const Spring springs[]{NotchRootView::openSpring, NotchRootView::changeSpring, PressStyle::spring};
    for (const Spring& spring : springs) {
        SCOPED_TRACE(spring.response);
        const Motion run = runFromZeroToOne(spring);
        // Frames sample the curve, so the highest sampled value may sit a little below the true peak.
        EXPECT_NEAR(run.peak - 1, expectedOvershoot(spring.dampingFraction), 0.004);
        EXPECT_GT(run.settledAfter, spring.response);
        // Settling between one and three response times ties the response value to the observed
        // duration.
        EXPECT_LT(run.settledAfter, 3 * spring.response);
    }
}

TEST(SpringAnimatorTest, CriticallyDampedAndStifferSpringsNeverOvershoot) {
    EXPECT_LE(runFromZeroToOne({0.3, 1.0}).peak, 1.0);
    EXPECT_LE(runFromZeroToOne({0.3, 1.5}).peak, 1.0);
}

TEST(SpringAnimatorTest, ComesToRestExactlyOnTheTargetAndStopsTicking) {
    SpringAnimator animator(2);
    animator.jumpTo(0, 185);
    animator.jumpTo(1, 32);
    animator.animateTo(0, 320, NotchRootView::changeSpring);
    animator.animateTo(1, 66, NotchRootView::changeSpring);
    for (int i = 0; i < 300 && animator.isMoving(); ++i)
        animator.advance(frame);
    EXPECT_FALSE(animator.isMoving());
    // Exact equality shows that the animator snaps onto the target when it stops, and the velocity
    // check shows it zeroes the velocity, rather than creeping closer forever.
    EXPECT_EQ(animator.value(0), 320);
    EXPECT_EQ(animator.value(1), 66);
    EXPECT_EQ(animator.velocity(0), 0);

    QSignalSpy stepped(&animator, &SpringAnimator::stepped);
    animator.advance(frame);
    // Advancing a resting animator, then retargeting it to the value where it already rests, must
    // emit no stepped signal.
    animator.animateTo(0, 320, NotchRootView::changeSpring);
    EXPECT_FALSE(animator.isMoving()) << "a target equal to the resting value starts nothing";
    EXPECT_EQ(stepped.count(), 0);
}

TEST(SpringAnimatorTest, RetargetingKeepsTheVelocity) {
    SpringAnimator animator(1);
    animator.animateTo(0, 100, NotchRootView::openSpring);
    for (int i = 0; i < 6; ++i)
        animator.advance(frame);
    const double speed = animator.velocity(0);
    ASSERT_GT(speed, 0);
    animator.animateTo(0, 0, NotchRootView::openSpring);
    // Retargeting replaces only the target; the velocity carries over, so the motion has no jump.
    EXPECT_EQ(animator.velocity(0), speed);
    const double before = animator.value(0);
    animator.advance(frame);
    EXPECT_GT(animator.value(0), before) << "the value keeps moving the old way for a moment";
}

TEST(SpringAnimatorTest, TheSameCurveAtAnyFrameRate) {
    SpringAnimator coarse(1);
    SpringAnimator fine(1);
    coarse.animateTo(0, 1, NotchRootView::openSpring);
    fine.animateTo(0, 1, NotchRootView::openSpring);
    for (int i = 0; i < 5; ++i)
        coarse.advance(0.04);
    for (int i = 0; i < 50; ++i)
        fine.advance(0.004);
    // Five steps of 0.04 and fifty steps of 0.004 both cover 0.2 seconds. Agreeing within 1e-9
    // means the value depends on elapsed time, not on how that time was split.
    EXPECT_NEAR(coarse.value(0), fine.value(0), 1e-9);
}

} // namespace
