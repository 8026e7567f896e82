#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Tobrin and runs it from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh --target tobrin tobrinnp
exec "${TOBRIN_BUILD_DIR:-build}/bin/tobrin"
