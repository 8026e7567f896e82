target_sources(tobrin_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UpdateRow.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateRow.h)
