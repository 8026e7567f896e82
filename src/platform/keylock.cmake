# The keyboard lock's platform services: the watchdog process, the key filter,
# the X11 keyboard grab and focus, session events and the display inhibitor.
pkg_check_modules(KEYLOCK_XCB REQUIRED IMPORTED_TARGET xcb)

target_sources(tobrin_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ActiveWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/DisplayInhibitor.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyCovers.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyMonitor.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyboardGrab.h
  ${CMAKE_CURRENT_LIST_DIR}/ProcessStarter.h
  ${CMAKE_CURRENT_LIST_DIR}/SessionEvents.h)

target_sources(tobrin_platform_linux PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/linux/LogindSessionEvents.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/LogindSessionEvents.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/QProcessStarter.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/QProcessStarter.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/QtKeyMonitor.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/QtKeyMonitor.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/ScreenSaverInhibitor.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/ScreenSaverInhibitor.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/XcbActiveWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/XcbActiveWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/XcbKeyboardGrab.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/XcbKeyboardGrab.h)
target_link_libraries(tobrin_platform_linux PUBLIC Qt6::Gui Qt6::DBus PRIVATE PkgConfig::KEYLOCK_XCB)

target_sources(tobrin_platform_fake PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fake/KeyLockFakes.h)
