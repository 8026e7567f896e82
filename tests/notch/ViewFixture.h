/*
 * Builds the program's real models on a ManualScheduler and an in-memory settings store for view
 * tests, and provides a song helper with a solid 40 by 40 cover.
 */
#pragma once

#include "core/Models.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/MemorySettingsStore.h"
#include "ui/notch/NotchInputs.h"

#include <QImage>

#include <gtest/gtest.h>

// Real models on virtual time, as the views see them in the program.
struct ViewFixture : testing::Test {
    ManualScheduler clock;
    MemorySettingsStore settings;
    // Declared after clock and settings so both exist when models is built from them; the same
    // scheduler fills both of the first two service slots.
    Models models{ModelServices{clock, clock, settings, nullptr, {}, {}}};

    static MusicValues song(bool playing = true) {
        MusicValues music;
        music.title = QStringLiteral("Midnight City");
        music.artist = QStringLiteral("M83");
        music.isPlaying = playing;
        QImage cover(40, 40, QImage::Format_RGB32);
        cover.fill(QColor(200, 80, 40));
        music.artwork = cover;
        return music;
    }
};
