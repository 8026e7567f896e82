target_sources(tobrin_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClosedLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/ClosedLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/ClosedView.cpp ${CMAKE_CURRENT_LIST_DIR}/ClosedView.h
  ${CMAKE_CURRENT_LIST_DIR}/NotchInputs.cpp ${CMAKE_CURRENT_LIST_DIR}/NotchInputs.h
  ${CMAKE_CURRENT_LIST_DIR}/NotchRootView.cpp ${CMAKE_CURRENT_LIST_DIR}/NotchRootView.h
  ${CMAKE_CURRENT_LIST_DIR}/NotchShape.cpp ${CMAKE_CURRENT_LIST_DIR}/NotchShape.h)
