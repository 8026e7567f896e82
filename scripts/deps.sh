#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package Tobrin needs to build, run and test.
# Idempotent: prints nothing and touches nothing when all of them are present.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config clang-format clang libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libgl-dev ccache
  qt6-qpa-plugins
  # field libraries
  libsystemd-dev nlohmann-json3-dev libsodium-dev libarchive-dev libical-dev
  libpulse-dev libcanberra-dev libcurl4-openssl-dev libudev-dev libdbus-1-dev
  libecal2.0-dev
  libxcb1-dev libxcb-xinput-dev libxcb-xkb-dev libxcb-ewmh-dev libxcb-shape0-dev
  libxcb-xfixes0-dev libx11-dev
  # fonts: icons and the UI face
  fonts-material-design-icons-iconfont fonts-inter
  # run time: the bridge's interpreter, ps for the keyboard-lock helper, D-Bus
  perl procps dbus libglib2.0-bin sound-theme-freedesktop libcanberra-pulse xdg-user-dirs
  # run time: Qt Multimedia's GStreamer backend for the mirror (its sink and converters,
  # and the video4linux camera source with its device monitor)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # release: tar --zstd packs the update archives that tools/sign-update signs
  zstd
  # calendars: the data server the calendar source reads (and the tests start), time zones
  evolution-data-server tzdata
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev locales xvfb xauth xdotool x11-utils xcompmgr imagemagick x11-xserver-utils
  # the soak reads the X server's resources per client
  xrestop
  # window managers the panel is tried under (tests/wm); KWin and Mutter are
  # left to scripts/test-window-managers.sh, they would cost CI too much
  openbox picom xfwm4 xfce4-panel xfconf i3-wm
  pulseaudio pulseaudio-utils
  # packaging: icons rendered at build time, the validators, the .deb and the bundle
  librsvg2-bin desktop-file-utils appstream dpkg-dev file zstd
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
