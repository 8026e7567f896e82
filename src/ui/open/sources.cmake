target_sources(tobrin_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HomeView.cpp ${CMAKE_CURRENT_LIST_DIR}/HomeView.h
  ${CMAKE_CURRENT_LIST_DIR}/OpenCard.cpp ${CMAKE_CURRENT_LIST_DIR}/OpenCard.h
  ${CMAKE_CURRENT_LIST_DIR}/OpenLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/OpenLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/OpenView.cpp ${CMAKE_CURRENT_LIST_DIR}/OpenView.h)
