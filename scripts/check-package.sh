#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the packages and tries them the way a user gets them: installs the Debian package
# with apt-get, starts /usr/bin/tobrin on a private X server, removes the package again;
# then unpacks the bundle and starts it from its own folder. Needs root for apt-get.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TOBRIN_BUILD_DIR:-build}
scripts/package.sh

debs=("$build"/tobrin_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "check-package: expected one package in $build, found ${#debs[@]}" >&2; exit 1; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

removePackage() {
  $sudo apt-get remove -y -qq -o DPkg::Lock::Timeout=300 tobrin >"$build/apt.log" 2>&1 ||
    { cat "$build/apt.log" >&2; return 1; }
  # A removed package with maintainer scripts stays listed until it is purged.
  $sudo dpkg --purge tobrin >/dev/null
}
trap removePackage EXIT
# Recommends are left out so the check does not pull a desktop session's worth of packages.
$sudo apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "./${debs[0]}" >"$build/apt.log" 2>&1 ||
  { cat "$build/apt.log" >&2; exit 1; }
scripts/try-installed.sh /usr/bin/tobrin /usr/lib/tobrin
removePackage
trap - EXIT
if [ -e /usr/bin/tobrin ] || [ -e /usr/lib/tobrin ]; then
  echo "check-package: apt-get remove left files behind" >&2
  exit 1
fi

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
tar -C "$unpacked" --zstd -xf "$build"/tobrin-*.tar.zst
[ -f "$unpacked/Tobrin/manifest.json" ] || { echo "check-package: the bundle has no manifest.json" >&2; exit 1; }
scripts/try-installed.sh "$unpacked/Tobrin/bin/tobrin" "$unpacked/Tobrin/lib/tobrin"
