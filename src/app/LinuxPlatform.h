// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/PlatformServices.h"

#include <memory>

// The one place that names the Linux implementations of the platform services.
namespace LinuxPlatform {

// What the program knows about its own installation, from where it runs.
BundleInfo bundle();

// The wall clock, for the command line that runs without the rest of the platform.
std::unique_ptr<Clock> clock();

// Readies the session and system bus connections before anything uses them.
void prepareBuses();

// Whether Qt will find a display: a platform chosen in QT_QPA_PLATFORM other than
// X11 (offscreen, as in the tests) or a Wayland socket counts as one; otherwise the
// X server named in DISPLAY must answer.
bool hasDisplay();

// Every service for this session: the X11 ones when Qt runs on an X server
// (X11 or XWayland), null ones otherwise (offscreen, as in the tests), so no
// service has to check for a missing X connection itself.
std::unique_ptr<PlatformServices> load(BundleInfo bundle);

} // namespace LinuxPlatform
