# The system monitors' platform services: the battery (UPower, or the kernel's
# power-supply class), the sound server (libpulse), the download folder
# (inotify) and the machine's counters (/proc, statvfs, getifaddrs).
pkg_check_modules(MONITORS_PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(MONITORS_UDEV REQUIRED IMPORTED_TARGET libudev)

target_sources(tobrin_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioOutput.h
  ${CMAKE_CURRENT_LIST_DIR}/DownloadFolder.h
  ${CMAKE_CURRENT_LIST_DIR}/PowerSource.h
  ${CMAKE_CURRENT_LIST_DIR}/SystemCounters.h)

target_sources(tobrin_platform_linux PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/linux/InotifyDownloadFolder.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/InotifyDownloadFolder.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/LinuxSystemCounters.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/LinuxSystemCounters.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/PulseAudioOutput.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/PulseAudioOutput.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/PulseQtMainloop.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/PulseQtMainloop.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/SysfsPowerSource.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/SysfsPowerSource.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/UPowerSource.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/UPowerSource.h)
target_link_libraries(tobrin_platform_linux PUBLIC Qt6::DBus PkgConfig::MONITORS_PULSE PRIVATE PkgConfig::MONITORS_UDEV)

target_sources(tobrin_platform_fake PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fake/MonitorFakes.h)
