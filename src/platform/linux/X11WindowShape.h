// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include <QRegion>

// The X Shape extension on one of our own windows, in device pixels.
namespace X11WindowShape {

// The part of the window that is drawn at all; none restores the full rectangle.
void setBounding(std::uint32_t window, const std::optional<QRegion>& region);
// The part of the window that takes pointer events; everything else passes to
// the windows below. An empty region lets every event through.
void setInput(std::uint32_t window, const QRegion& region);
// Whether the server has the extension (every X server in use does).
bool isAvailable();

} // namespace X11WindowShape
