# SPDX-License-Identifier: GPL-3.0-or-later
# The two ways Tobrin ships, both made by scripts/package.sh from the install rules: a
# Debian package (CPack) and the relocatable bundle folder (the same layout under one
# folder, with manifest.json at its root) that self-update replaces.

set(TOBRIN_BUILD_VERSION "1" CACHE STRING "Build number: the bundle manifest's \"version\", a decimal that grows with every release")
set(TOBRIN_PACKAGE_CONTACT "The Tobrin developers <developers@tobrin.app>" CACHE STRING
  "Maintainer of the Debian package")

configure_file(${PROJECT_SOURCE_DIR}/data/manifest.json.in ${PROJECT_BINARY_DIR}/bundle/manifest.json @ONLY)

# Tobrin is free software under the GNU GPL, version 3 or later: the machine-readable
# copyright file goes where Debian packages keep theirs, in the .deb and the bundle alike.
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${PROJECT_BINARY_DIR}/data/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tobrin)

# scripts/package.sh builds the programs and icons it packs; without this, cpack would
# first build every test and benchmark too.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tobrin)
set(CPACK_PACKAGE_VENDOR "The Tobrin developers")
set(CPACK_PACKAGE_CONTACT ${TOBRIN_PACKAGE_CONTACT})
set(CPACK_PACKAGE_HOMEPAGE_URL ${TOBRIN_MAKER_SITE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live activities around the top of the screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tobrin turns the top centre of the screen into a small live surface: a black\n"
  "notch shape that shows the playing song (from any MPRIS player), countdowns and\n"
  "short alerts, and opens into a card with music, calendar, lyrics, a focus timer,\n"
  "notes, a keyboard-cleaning lock, system statistics and a camera mirror.\n"
  "For X11 and XWayland desktops.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: the interpreter and the library that the bridge opens at
# run time, ps for the keyboard lock's helper, and the fonts every view draws with. Qt's
# platform, image and TLS plugins come with the Qt libraries shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "perl-base, libcurl4, procps, fonts-material-design-icons-iconfont, fonts-inter")
# A desktop session has its bus already; sounds and the camera are optional features.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "default-dbus-session-bus | dbus-session-bus, sound-theme-freedesktop, libcanberra-pulse, gstreamer1.0-plugins-good")

include(CPack)
