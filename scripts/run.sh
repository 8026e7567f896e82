#!/usr/bin/env bash
# Builds Tobrin and runs it from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh --target tobrin tobrinnp
exec "${TOBRIN_BUILD_DIR:-build}/bin/tobrin"
