#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then configures and builds Tobrin in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${TOBRIN_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# TOBRIN_WERROR=ON (as CI sets it) makes any compiler warning fail the build.
[ -z "${TOBRIN_WERROR:-}" ] || cmake -S . -B "$build" -DTOBRIN_WERROR="$TOBRIN_WERROR" >/dev/null
cmake --build "$build" "$@"
