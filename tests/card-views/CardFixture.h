// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NullServices.h"
#include "core/Models.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// One bridge record for a song, applied by the model before this returns.
[[nodiscard]] inline bool playRecord(NowPlaying& music, Instant now, const QString& title, double duration,
                                     double elapsed, bool playing = true) {
    // The spy is connected before the record goes in, so a positionChanged emitted while receive()
    // runs is still counted.
    QSignalSpy applied(&music, &NowPlaying::positionChanged);
    // The timestamp is the virtual clock's current time, so the given elapsed value holds at that
    // instant; rate is 1 while playing and 0 when paused.
    const QJsonObject record{
        {QStringLiteral("title"), title},
        {QStringLiteral("artist"), QStringLiteral("The Lantern Choir")},
        {QStringLiteral("album"), QStringLiteral("Paper Harbour")},
        {QStringLiteral("duration"), duration},
        {QStringLiteral("elapsed"), elapsed},
        {QStringLiteral("timestamp"), now},
        {QStringLiteral("playing"), playing},
        {QStringLiteral("rate"), playing ? 1.0 : 0.0},
    };
    // The record reaches the model as one compact JSON line ending in a newline.
    music.receive(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    // wait() counts only a signal that arrives during the wait, so count() > 0 also accepts one
    // already emitted inside receive().
    return applied.wait(5000) || applied.count() > 0;
}

// Real models on virtual time, as the card's views see them in the program.
struct CardFixture : testing::Test {
    // One ManualScheduler is passed as both clock and scheduler, so moving it moves time for both.
    ManualScheduler clock;
    MemorySettingsStore settings;
    NullServices nulls;
    // The models are built from NullServices, with only the clock, scheduler and settings
    // replaced.
    Models models{nulls.with({.clock = clock, .scheduler = clock, .settings = settings})};

    [[nodiscard]] bool play(const QString& title, double duration, double elapsed, bool playing = true) {
        return playRecord(models.music, clock.now(), title, duration, elapsed, playing);
    }
};
