target_sources(tobrin_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CleanTab.cpp ${CMAKE_CURRENT_LIST_DIR}/CleanTab.h
  ${CMAKE_CURRENT_LIST_DIR}/CoverView.cpp ${CMAKE_CURRENT_LIST_DIR}/CoverView.h
  ${CMAKE_CURRENT_LIST_DIR}/CoverWindows.cpp ${CMAKE_CURRENT_LIST_DIR}/CoverWindows.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyLockViews.cpp ${CMAKE_CURRENT_LIST_DIR}/KeyLockViews.h)
