target_sources(tobrin_ui PRIVATE
  lyrics/CurrentLyric.cpp lyrics/CurrentLyric.h lyrics/LyricRow.cpp lyrics/LyricRow.h)
