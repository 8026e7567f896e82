target_sources(tobrin_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalendarCard.cpp ${CMAKE_CURRENT_LIST_DIR}/CalendarCard.h
  ${CMAKE_CURRENT_LIST_DIR}/CalendarCardViews.cpp ${CMAKE_CURRENT_LIST_DIR}/CalendarCardViews.h)
