# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop's view of an installed Tobrin: the icon in the hicolor theme (SVG and the
# usual PNG sizes, rendered here from the one SVG), the desktop entry and the AppStream
# metainfo, each named after the application identifier as the freedesktop specs ask.
# The programs' own install rules sit beside their targets.
find_program(TOBRIN_RSVG_CONVERT rsvg-convert REQUIRED)

set(TOBRIN_RELEASE_DATE "2026-12-16" CACHE STRING "Release date of this version, for the AppStream metainfo")
set(TOBRIN_ICON_SIZES 16 22 24 32 48 64 128 256 512)

set(tobrin_data ${PROJECT_SOURCE_DIR}/data)
set(tobrin_generated ${PROJECT_BINARY_DIR}/data)
set(TOBRIN_DESKTOP_FILE ${tobrin_generated}/${TOBRIN_BUNDLE_IDENTIFIER}.desktop)
set(TOBRIN_METAINFO_FILE ${tobrin_generated}/${TOBRIN_BUNDLE_IDENTIFIER}.metainfo.xml)
configure_file(${tobrin_data}/tobrin.desktop.in ${TOBRIN_DESKTOP_FILE} @ONLY)
configure_file(${tobrin_data}/tobrin.metainfo.xml.in ${TOBRIN_METAINFO_FILE} @ONLY)

set(tobrin_icon_pngs)
foreach(size ${TOBRIN_ICON_SIZES})
  set(folder ${tobrin_generated}/icons/${size}x${size})
  set(png ${folder}/${TOBRIN_BUNDLE_IDENTIFIER}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${TOBRIN_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${tobrin_data}/tobrin.svg
    DEPENDS ${tobrin_data}/tobrin.svg
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND tobrin_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tobrin_icons ALL DEPENDS ${tobrin_icon_pngs})

install(FILES ${tobrin_data}/tobrin.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TOBRIN_BUNDLE_IDENTIFIER}.svg)
install(FILES ${TOBRIN_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TOBRIN_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The installed tree as a whole: layout, the validators' verdict on the entry and the
# metainfo, and the installed program finding its bridge under Xvfb.
if(TOBRIN_BUILD_TESTS)
  add_test(NAME install.LayoutValidatesAndRuns
    COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check-install.sh ${PROJECT_BINARY_DIR} ${TOBRIN_BUNDLE_IDENTIFIER})
  set_tests_properties(install.LayoutValidatesAndRuns PROPERTIES TIMEOUT 120)
endif()
