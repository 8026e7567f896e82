#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the window-manager tests for every desktop we know of, including KWin
# and Mutter, which CI leaves out because installing them takes too long.
# Installs what is missing first (Debian 12), then builds only what the tests need.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
extra=(kwin-x11 mutter)
missing=()
for p in "${extra[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
build="${TOBRIN_BUILD_DIR:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target tobrin tobrin_wm_tests
cd "$build"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen TOBRIN_TEST_ALL_WMS=1
ctest --output-on-failure --timeout 300 -R '^WindowManagerTest'
