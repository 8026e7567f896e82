target_sources(tobrin_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NotesTab.cpp ${CMAKE_CURRENT_LIST_DIR}/NotesTab.h)
