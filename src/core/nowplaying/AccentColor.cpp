// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccentColor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int side = 12;

struct Hsb {
    double hue = 0; // 0..1
    double saturation = 0;
    double brightness = 0;
};

Hsb toHsb(double r, double g, double b) {
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double range = high - low;
    Hsb hsb;
    hsb.brightness = high;
    hsb.saturation = high > 0 ? range / high : 0;
    if (range <= 0)
        return hsb;
    double sixths = 0;
    if (high == r)
        sixths = std::fmod((g - b) / range + 6.0, 6.0);
    else if (high == g)
        sixths = (b - r) / range + 2.0;
    else
        sixths = (r - g) / range + 4.0;
    hsb.hue = sixths / 6.0;
    return hsb;
}

} // namespace

std::optional<QColor> accentColor(const QImage& picture) {
    if (picture.isNull())
        return std::nullopt;
    // A premultiplied bitmap makes transparent parts count as black, so a cover
    // with holes is not mistaken for its few opaque pixels.
    const QImage small = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (small.isNull() || small.width() != side || small.height() != side)
        return std::nullopt;

    double weights = 0, red = 0, green = 0, blue = 0;
    for (int y = 0; y < side; ++y) {
        const uchar* pixel = small.constScanLine(y);
        for (int x = 0; x < side; ++x, pixel += 4) {
            const double r = pixel[0] / 255.0;
            const double g = pixel[1] / 255.0;
            const double b = pixel[2] / 255.0;
            // Colourful pixels outweigh grey ones up to 21 to 1, so a small
            // coloured motif on a grey cover still decides the tint.
            const double w = std::max({r, g, b}) - std::min({r, g, b}) + 0.05;
            weights += w;
            red += r * w;
            green += g * w;
            blue += b * w;
        }
    }
    if (!(weights > 0))
        return std::nullopt;

    const Hsb average = toHsb(red / weights, green / weights, blue / weights);
    if (average.saturation < 0.12)
        return QColor::fromRgbF(1, 1, 1, 0.92f);
    return QColor::fromHsvF(static_cast<float>(average.hue),
                            static_cast<float>(std::clamp(average.saturation, 0.45, 0.8)),
                            static_cast<float>(std::max(average.brightness, 0.92)), 1.0f);
}
