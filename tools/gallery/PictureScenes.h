// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include <QDir>
#include <QImage>
#include <QStringList>

// A picture the gallery can write: its file name without ".png", and how to draw it.
struct PictureScene {
    const char* name;
    std::function<QImage()> render;
};

// Writes the wanted scenes (every one when none is named) into out. Returns
// how many were written, or -1 when a file could not be written.
int writePictureScenes(const std::vector<PictureScene>& scenes, const QDir& out, const QStringList& wanted);
