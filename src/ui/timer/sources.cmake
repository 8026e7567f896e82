target_sources(tobrin_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TimerTab.cpp ${CMAKE_CURRENT_LIST_DIR}/TimerTab.h
  ${CMAKE_CURRENT_LIST_DIR}/TimerTabViews.cpp ${CMAKE_CURRENT_LIST_DIR}/TimerTabViews.h)
