#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a throwaway prefix and checks it as a desktop would see it: the
# FHS layout, the desktop entry and AppStream metainfo as their validators judge them, every
# icon size, and the installed program finding its bridge under lib/tobrin.
# Usage: check-install.sh BUILD_DIR IDENTIFIER
set -euo pipefail

build=${1:?usage: check-install.sh BUILD_DIR IDENTIFIER}
id=${2:?usage: check-install.sh BUILD_DIR IDENTIFIER}
here=$(cd "$(dirname "$0")" && pwd)

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
prefix=$(realpath "$prefix")
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
problem() {
  echo "check-install: $*" >&2
  status=1
}

for file in bin/tobrin lib/tobrin/libtobrinnp.so lib/tobrin/nowplaying.pl lib/tobrin/libtobrin-eds.so \
  lib/tobrin/libtobrin-camera.so \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$id.svg" share/doc/tobrin/copyright; do
  [ -f "$prefix/$file" ] || problem "missing $file"
done
[ -x "$prefix/bin/tobrin" ] || problem "bin/tobrin is not executable"
grep -q '^License: GPL-3+$' "$prefix/share/doc/tobrin/copyright" 2>/dev/null ||
  problem "the copyright file does not name the GPL, version 3 or later"
for size in 16 22 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -f "$png" ]; then
    problem "missing the ${size}x${size} icon"
    continue
  fi
  # A PNG's width and height are the two big-endian words after the IHDR tag.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [ "$width x $height" = "$size x $size" ] || problem "the ${size}x${size} icon is ${width}x${height}"
done
# Nothing may point back into the build tree.
if grep -rlF "$build" "$prefix/share" >/dev/null; then
  problem "installed data names the build folder"
fi

desktop="$prefix/share/applications/$id.desktop"
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
  problem "desktop-file-validate: $out"
fi
grep -qx 'NoDisplay=false' "$desktop" || problem "the menu entry is hidden"
grep -qx 'Categories=Utility;' "$desktop" || problem "the menu entry is not under Utility"
grep -qx "Icon=$id" "$desktop" || problem "the entry does not name the icon $id"

if ! out=$(appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" 2>&1); then
  problem "appstreamcli validate: $out"
fi

"$here/../../scripts/try-installed.sh" "$prefix/bin/tobrin" "$prefix/lib/tobrin" >/dev/null ||
  problem "the installed program did not start as it should"
exit "$status"
