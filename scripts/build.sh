#!/usr/bin/env bash
# Installs what is missing, then configures and builds Tobrin in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${TOBRIN_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" "$@"
