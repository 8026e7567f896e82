// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nowplaying/AccentColor.h"

#include "Helpers.h"
#include "core/nowplaying/BridgeReader.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// ARGB32 keeps the alpha channel, so a transparent fill stays fully transparent instead of turning
// black.
QImage filled(QColor colour, QSize size = {64, 64}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Qt gives hue as a fraction of a turn, hence the times 360; hue is allowed one degree, saturation
// and brightness 0.01, and the colour must be opaque.
void expectHsb(const std::optional<QColor>& colour, double hue, double saturation, double brightness) {
    ASSERT_TRUE(colour);
    EXPECT_NEAR(colour->hsvHueF() * 360, hue, 1.0);
    EXPECT_NEAR(colour->hsvSaturationF(), saturation, 0.01);
    EXPECT_NEAR(colour->valueF(), brightness, 0.01);
    EXPECT_NEAR(colour->alphaF(), 1.0, 0.001);
}

TEST(AccentColor, FullyTransparentPictureGivesSoftWhite) {
    const auto colour = accentColor(filled(Qt::transparent));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(colour->alphaF(), 0.92, 0.005);
}

// Full saturation 1.0 comes back as 0.8, with hue 0 and brightness 1.0 kept.
TEST(AccentColor, PureRedIsSoftenedToSaturationPointEight) {
    expectHsb(accentColor(filled(Qt::red)), 0, 0.8, 1.0);
}

// Hue 240 is kept while saturation rises from 0.3 to 0.45 and brightness from 0.4 to 0.92.
TEST(AccentColor, DarkMutedBlueIsLiftedToReadOnBlack) {
    expectHsb(accentColor(filled(QColor::fromHsvF(240 / 360.0f, 0.3f, 0.4f))), 240, 0.45, 0.92);
}

TEST(AccentColor, SmallColourfulMotifOutweighsAGreyCover) {
    // A plain average of this cover would be nearly grey; weighting by
    // colourfulness keeps its red corner as the tint.
    QImage cover = filled(QColor::fromRgbF(0.5f, 0.5f, 0.5f), {120, 120});
    // The red square covers 900 of the 14400 pixels, one sixteenth of the cover, yet its hue must
    // win.
    QPainter(&cover).fillRect(0, 0, 30, 30, Qt::red);
    const auto colour = accentColor(cover);
    ASSERT_TRUE(colour);
    EXPECT_NEAR(colour->hsvHueF() * 360, 0, 1.0);
    EXPECT_GE(colour->hsvSaturationF(), 0.45);
}

TEST(AccentColor, PictureThatCannotBeDecodedHasNoColour) {
    // A null image has no colour, and the decoder returns a null image for base64 of plain text,
    // for input that is not base64, and for a JPEG cut to its first 40 bytes.
    EXPECT_FALSE(accentColor(QImage()));
    EXPECT_TRUE(BridgeReader::decodeArtwork(QByteArray("not an image").toBase64()).isNull());
    EXPECT_TRUE(BridgeReader::decodeArtwork("%%%").isNull());
    QByteArray truncated = encodedPicture(Qt::red, {32, 32}, "JPEG");
    truncated.truncate(40);
    EXPECT_TRUE(BridgeReader::decodeArtwork(truncated.toBase64()).isNull());
}

TEST(AccentColor, LargeCoversAreDecodedAtADisplaySize) {
    const QImage cover =
        BridgeReader::decodeArtwork(encodedPicture(Qt::blue, {1200, 800}, "JPEG").toBase64());
    // Each side is halved here, from 1200 by 800 to 600 by 400, so the aspect ratio holds; the
    // pure blue cover is then capped at saturation 0.8 like red.
    EXPECT_EQ(cover.size(), QSize(600, 400));
    expectHsb(accentColor(cover), 240, 0.8, 1.0);
}

TEST(AccentColor, OnlyRasterCoversAreDecoded) {
    // Each raster format must decode to a non-null image; the format name is printed with any
    // failure.
    for (const char* format : {"PNG", "JPEG", "BMP"})
        EXPECT_FALSE(BridgeReader::decodeArtwork(encodedPicture(Qt::red, {8, 8}, format).toBase64()).isNull())
            << format;
    // A drawing is refused on its content, whatever it claims to be: rendering one can cost gigabytes.
    const QByteArray drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
                               R"(<rect width="8" height="8" fill="red"/></svg>)";
    EXPECT_TRUE(BridgeReader::decodeArtwork(drawing.toBase64()).isNull());
}

} // namespace
