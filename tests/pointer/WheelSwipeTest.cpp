// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pointer/SwipeDetector.h"
#include "panel/NotchFixture.h"

#include <QPointingDevice>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// These are the three kinds of input being checked: a touchpad with pixel deltas, a touchpad with
// angle deltas only, and a mouse's sideways wheel.
enum class Source { touchpadPixels, touchpadAngles, mouseTiltWheel };
enum class Fingers { left, right };
enum class Swipe { next, previous, none };

// Wheel events as the platform delivers them for fingers moving 60 points
// sideways, with or without the platform's inversion flag, turned into swipes
// by way of the device's natural-scrolling setting.
struct Case {
    const char* name;
    Source source;
    Fingers fingers;
    // What the device's settings say.
    bool natural;
    // Whether the platform's events carry the inversion themselves.
    bool flagged;
    Swipe expected;
};

// A mouse tilt wheel never swipes. Every touchpad case follows the fingers, whatever the natural
// setting and the inversion flag.
const Case cases[] = {
    {"traditional, fingers left", Source::touchpadPixels, Fingers::left, false, false, Swipe::next},
    {"traditional, fingers right", Source::touchpadPixels, Fingers::right, false, false, Swipe::previous},
    {"natural, X11 gives no flag, fingers left", Source::touchpadPixels, Fingers::left, true, false,
     Swipe::next},
    {"natural, X11 gives no flag, fingers right", Source::touchpadPixels, Fingers::right, true, false,
     Swipe::previous},
    {"natural, flagged by the platform too", Source::touchpadPixels, Fingers::left, true, true, Swipe::next},
    {"touchpad without pixel deltas, natural", Source::touchpadAngles, Fingers::left, true, false,
     Swipe::next},
    {"mouse tilt wheel", Source::mouseTiltWheel, Fingers::left, false, false, Swipe::none},
};

class WheelSwipeTest : public ::testing::TestWithParam<Case>, public NotchFixture {};

TEST_P(WheelSwipeTest, WheelEventsBecomeSwipes) {
    const Case& c = GetParam();
    SwipeDetector detector(models->state, scheduler);
    detector.hasSong = [] { return true; };
    std::vector<Swipe> swipes;
    detector.onSwipe = [&swipes](bool left) { swipes.push_back(left ? Swipe::next : Swipe::previous); };

    // A touchpad device with finger pointers, so the conversion can tell it from the mouse below.
    const QPointingDevice touchpad(QStringLiteral("touchpad"), 11, QInputDevice::DeviceType::TouchPad,
                                   QPointingDevice::PointerType::Finger,
                                   QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 2,
                                   0);
    const QPointingDevice mouse(QStringLiteral("mouse"), 12, QInputDevice::DeviceType::Mouse,
                                QPointingDevice::PointerType::Generic,
                                QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 1, 7);

    // Content follows the fingers under natural scrolling; otherwise a delta opposes them.
    const double fingersX = c.fingers == Fingers::left ? -60 : 60;
    // Fingers left with natural off give deltaX = +60, the positive direction that
    // SwipeDetectorTest treats as next. With natural on, the delta is -60.
    const double deltaX = c.natural ? fingersX : -fingersX;
    const int steps = 6;
    for (int i = 0; i < steps; ++i) {
        const double step = deltaX / steps;
        QPoint pixels;
        // Angle deltas are in eighths of a degree, so a 10-point step becomes 80. Pixel deltas
        // stay null except for the pixel-reporting touchpad.
        QPoint angles(qRound(step * 8), 0);
        if (c.source == Source::touchpadPixels)
            pixels = QPoint(qRound(step), 0);
        const QPointingDevice* device = c.source == Source::mouseTiltWheel ? &mouse : &touchpad;
        // The flagged value is passed as the event's inverted argument. There is no scroll phase,
        // as X11 delivers it.
        const QWheelEvent event(QPointF(), QPointF(), pixels, angles, Qt::NoButton, Qt::NoModifier,
                                Qt::NoScrollPhase, c.flagged, Qt::MouseEventNotSynthesized, device);
        // scrollSampleOf receives the device's natural-scrolling setting separately from the
        // event's own flag.
        detector.scrolled(scrollSampleOf(event, c.natural));
        scheduler.advance(0.016);
    }
    const std::vector<Swipe> expected =
        c.expected == Swipe::none ? std::vector<Swipe>{} : std::vector<Swipe>{c.expected};
    EXPECT_EQ(swipes, expected);
}

// gtest parameter names allow only letters, digits and underscores, so every other character in a
// case name becomes an underscore.
INSTANTIATE_TEST_SUITE_P(, WheelSwipeTest, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
});

} // namespace
