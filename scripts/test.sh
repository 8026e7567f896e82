#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test. Tests start their own private
# dbus-daemon and Xvfb where they need them, so no desktop session is required.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
cd "${TOBRIN_BUILD_DIR:-build}"
# Tests must not reach a desktop session that happens to be around.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --timeout 300 -j2
