// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notch/NotchShape.h"

#include "NullServices.h"
#include "core/Models.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <algorithm>

#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

struct ModelsFixture : testing::Test {
    ManualScheduler clock;
    MemorySettingsStore settings;
    NullServices nulls;
    Models models{nulls.with({clock, clock, settings, nullptr, {}, {}})};
};

using NotchGeometryTest = ModelsFixture;

struct GeometryCase {
    const char* name;
    QSizeF body;
    double ear;
    double bottom;
    QSizeF frame;
};

void expectGeometry(const NotchGeometry& geometry, const GeometryCase& expected) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(geometry.body, expected.body);
    EXPECT_EQ(geometry.ear, expected.ear);
    EXPECT_EQ(geometry.bottom, expected.bottom);
    EXPECT_EQ(geometry.frame(), expected.frame);
}

TEST_F(NotchGeometryTest, FollowsTheStateOfA185By32Notch) {
    NotchState& state = models.state;
    state.setNotchSize({185, 32});

    expectGeometry(notchGeometry(state, Live{}), {"bare", {185, 32}, 0, 10, {185, 32}});

    Live timer;
    timer.timer = true;
    expectGeometry(notchGeometry(state, timer), {"timer", {277, 32}, 6, 10, {289, 32}});

    state.showPeek(Peek::track(), 3);
    expectGeometry(notchGeometry(state, Live{}), {"track peek", {320, 66}, 6, 18, {332, 66}});

    state.open();
    expectGeometry(notchGeometry(state, Live{}), {"open", {640, 226}, 14, 30, {668, 226}});
}

TEST_F(NotchGeometryTest, LyricLineAddsARowWithTheLargerRadius) {
    models.state.setNotchSize({185, 32});
    Live lyric;
    lyric.music = true;
    lyric.lyric = true;
    expectGeometry(notchGeometry(models.state, lyric), {"lyric", {380, 62}, 6, 18, {392, 62}});
}

// The points the outline passes through, in order: the start, the ends of
// its lines and the ends of its curves (Qt keeps quadratics as cubics, whose
// control points are not on the outline).
std::vector<QPointF> vertices(const QPainterPath& path) {
    std::vector<QPointF> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isCurveTo()) {
            const QPainterPath::Element end = path.elementAt(i + 2);
            result.emplace_back(end.x, end.y);
            i += 2;
            continue;
        }
        result.emplace_back(element.x, element.y);
    }
    return result;
}

TEST(NotchShapeTest, TracesTheBodyWithEarsAndRoundedBottom) {
    const auto p = vertices(NotchShape{6, 10}.path(QRectF(0, 0, 289, 32)));
    const std::vector<QPointF> expected{
        {0, 0},    // top left, where the left ear starts
        {6, 6},    // end of the left ear
        {6, 22},   // down the left side
        {16, 32},  // round the bottom left corner
        {273, 32}, // along the bottom
        {283, 22}, // round the bottom right corner
        {283, 6},  // up the right side
        {289, 0},  // out along the right ear
    };
    ASSERT_GE(p.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(p[i].x(), expected[i].x(), 1e-9) << "vertex " << i;
        EXPECT_NEAR(p[i].y(), expected[i].y(), 1e-9) << "vertex " << i;
    }
}

TEST(NotchShapeTest, LimitsEarsAndCornersToTheRectangle) {
    struct Case {
        const char* name;
        NotchShape shape;
        QRectF rect;
        double ear;
        double radius;
    };
    const Case cases[]{
        {"narrow rectangle limits the ear to a quarter of the width", {14, 10}, {0, 0, 20, 40}, 5, 5},
        {"short rectangle limits the radius to half the height", {0, 30}, {0, 0, 300, 32}, 0, 16},
        {"open shape keeps both", {14, 30}, {0, 0, 668, 226}, 14, 30},
        {"body narrower than two radii", {6, 30}, {0, 0, 40, 226}, 6, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double w = c.rect.width();
        const double h = c.rect.height();
        const double e = c.ear;
        const double r = c.radius;
        // Qt drops curves that start and end on the same point, so a missing
        // ear leaves out its vertex; compare without repeated points.
        const auto distinct = [](std::vector<QPointF> points) {
            points.erase(std::unique(points.begin(), points.end()), points.end());
            return points;
        };
        const auto expected = distinct(
            {{0, 0}, {e, e}, {e, h - r}, {e + r, h}, {w - e - r, h}, {w - e, h - r}, {w - e, e}, {w, 0}});
        auto actual = distinct(vertices(c.shape.path(c.rect)));
        if (actual.size() > expected.size())
            actual.resize(expected.size()); // the closing line back to the start
        EXPECT_EQ(actual, expected);
    }
}

TEST(NotchShapeTest, WithoutEarsIsARectangleWithRoundedBottom) {
    const QPainterPath path = NotchShape{0, 10}.path(QRectF(100, 0, 185, 32));
    EXPECT_EQ(path.boundingRect(), QRectF(100, 0, 185, 32));
    EXPECT_TRUE(path.contains(QPointF(101, 1)));       // square top corners
    EXPECT_FALSE(path.contains(QPointF(100.5, 31.5))); // rounded bottom corners
    EXPECT_TRUE(path.contains(QPointF(192, 31)));
}

TEST(NotchShapeTest, EarsCurveInwardsFromTheTopEdge) {
    const QPainterPath path = NotchShape{14, 30}.path(QRectF(0, 0, 668, 226));
    EXPECT_TRUE(path.contains(QPointF(10, 1)));   // the flare hugs the top edge
    EXPECT_FALSE(path.contains(QPointF(2, 10)));  // and curves away from it below
    EXPECT_TRUE(path.contains(QPointF(15, 100))); // the body
    EXPECT_FALSE(path.contains(QPointF(5, 100))); // beside the body under the ear
}

} // namespace
