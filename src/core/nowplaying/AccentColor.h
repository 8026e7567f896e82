// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QColor>
#include <QImage>

// Reduces a picture to one colour that reads well on black: near-white for
// grey covers, otherwise the cover's hue, medium-saturated and bright.
std::optional<QColor> accentColor(const QImage& picture);
