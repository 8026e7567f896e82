target_sources(tobrin_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalendarModel.cpp ${CMAKE_CURRENT_LIST_DIR}/CalendarModel.h
  ${CMAKE_CURRENT_LIST_DIR}/EventItem.h
  ${CMAKE_CURRENT_LIST_DIR}/../launch/CalendarWiring.cpp ${CMAKE_CURRENT_LIST_DIR}/../launch/CalendarWiring.h)
