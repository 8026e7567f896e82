# Calendar event sources: the interface for everyone, a fake for model tests,
# and the Linux readers (Evolution Data Server and iCalendar files) in a library
# of their own so only what reads calendars pulls in libecal and libical.
target_sources(tobrin_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CalendarSource.h)
target_sources(tobrin_platform_fake PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fake/FakeCalendarSource.h)

find_package(Qt6 REQUIRED COMPONENTS Concurrent)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
# Imported targets' include folders are system folders, so the data server's
# deprecation warnings stay out of the build.
pkg_check_modules(LIBECAL REQUIRED IMPORTED_TARGET libecal-2.0)
add_library(tobrin_platform_calendar STATIC
  ${CMAKE_CURRENT_LIST_DIR}/linux/DesktopCalendarSource.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/DesktopCalendarSource.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/EdsCalendarSource.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/EdsCalendarSource.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/IcsCalendar.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/IcsCalendar.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/IcsCalendarSource.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/IcsCalendarSource.h)
target_link_libraries(tobrin_platform_calendar
  PUBLIC tobrin_platform Qt6::Core
  PRIVATE Qt6::Concurrent PkgConfig::LIBICAL PkgConfig::LIBECAL)
