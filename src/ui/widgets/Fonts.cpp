#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

const char* const uiFamily = "Inter";
const char* const symbolFamily = "Material Icons";

} // namespace

namespace Fonts {

void load() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // Both come from Debian packages and fontconfig finds them; adding the
    // files directly covers sessions whose fontconfig cache is stale.
    const QStringList files{
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
    };
    for (const QString& file : files)
        QFontDatabase::addApplicationFont(file);
}

QFont ui(double pointSize, QFont::Weight weight) {
    QFont font(QString::fromLatin1(uiFamily));
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont monospacedDigits(double pointSize, QFont::Weight weight) {
    QFont font = ui(pointSize, weight);
    // Inter's "tnum" feature gives tabular figures.
    font.setFeature(QFont::Tag("tnum"), 1);
    return font;
}

QFont symbols(double pixelSize) {
    QFont font(QString::fromLatin1(symbolFamily));
    font.setPixelSize(qRound(pixelSize));
    return font;
}

} // namespace Fonts
