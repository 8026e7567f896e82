# Calendar event sources: the interface for everyone, a fake for model tests,
# and the Linux readers (Evolution Data Server and iCalendar files) in a library
# of their own so only what reads calendars pulls in libecal and libical.
target_sources(tobrin_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CalendarSource.h)
target_sources(tobrin_platform_fake PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fake/FakeCalendarSource.h)
