target_sources(tobrin_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MediaControls.cpp ${CMAKE_CURRENT_LIST_DIR}/MediaControls.h
  ${CMAKE_CURRENT_LIST_DIR}/MusicCard.cpp ${CMAKE_CURRENT_LIST_DIR}/MusicCard.h
  ${CMAKE_CURRENT_LIST_DIR}/MusicText.cpp ${CMAKE_CURRENT_LIST_DIR}/MusicText.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgressRow.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgressRow.h)
