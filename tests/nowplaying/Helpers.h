// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nowplaying/NowPlaying.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

// A small picture of one colour, encoded as a player would hand it over.
inline QByteArray encodedPicture(QColor colour, QSize size = {8, 8}, const char* format = "PNG") {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Hands bytes to the model and waits until it has applied `records` more of them.
inline bool feed(NowPlaying& model, const QByteArray& bytes, int records = 1) {
    QSignalSpy applied(&model, &NowPlaying::positionChanged);
    model.receive(bytes);
    return QTest::qWaitFor([&] { return applied.count() >= records; }, 5000);
}
