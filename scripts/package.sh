#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds what Tobrin ships and packs it two ways, both in the build folder:
#   tobrin_<version>_<arch>.deb        the Debian package (apt-get install ./tobrin_…deb)
#   tobrin-<version>-<machine>.tar.zst the relocatable bundle: one folder Tobrin/ with
#                                      manifest.json, bin/, lib/tobrin/ and share/
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TOBRIN_BUILD_DIR:-build}
scripts/build.sh --target tobrin tobrinnp tobrin_icons
rm -f "$build"/tobrin_*.deb "$build"/tobrin-*.tar.zst

if ! cpack --config "$build/CPackConfig.cmake" -B "$build" >"$build/cpack.log" 2>&1; then
  cat "$build/cpack.log" >&2
  exit 1
fi
rm -rf "$build/_CPack_Packages"

manifest="$build/bundle/manifest.json"
version=$(sed -n 's/^ *"shortVersion": *"\([^"]*\)".*/\1/p' "$manifest")
[ -n "$version" ] || { echo "package: no shortVersion in $manifest" >&2; exit 1; }
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/Tobrin" --strip >/dev/null
cp "$manifest" "$stage/Tobrin/manifest.json"
bundle="$build/tobrin-$version-$(uname -m).tar.zst"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --zstd -cf "$bundle" Tobrin

ls -1 "$build"/tobrin_"$version"_*.deb "$bundle"
