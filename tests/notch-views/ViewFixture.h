// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NullServices.h"
#include "core/Models.h"
#include "platform/fake/FakeKeyboardLockPlatform.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "ui/notch/NotchInputs.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Real models on virtual time, as the views see them in the program, with
// the keyboard lock on fakes.
struct ViewFixture : testing::Test, FakeKeyboardLockPlatform {
    ManualScheduler clock;
    MemorySettingsStore settings;
    NullServices nulls;
    Models models{
        nulls.with({.clock = clock, .scheduler = clock, .settings = settings, .keyboardLock = &services})};
    NotchSources notchSources{models.state, models.music, models.lyrics, models.timer, models.keys};

    // A song with a cover, handed to now playing as the bridge would report it.
    void playSong(bool playing = true, const QString& title = QStringLiteral("Paper Lanterns"),
                  const QString& artist = QStringLiteral("Quay Lights")) {
        QImage cover(40, 40, QImage::Format_RGB32);
        cover.fill(QColor(200, 80, 40));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        cover.save(&buffer, "PNG");
        const QJsonObject record{{"title", title},
                                 {"artist", artist},
                                 {"playing", playing ? 1 : 0},
                                 {"artKey", title + QLatin1Char('|') + artist},
                                 {"art", QString::fromLatin1(png.toBase64())}};
        QSignalSpy applied(&models.music, &NowPlaying::positionChanged);
        models.music.receive(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        ASSERT_TRUE(applied.wait(5000));
    }
};
