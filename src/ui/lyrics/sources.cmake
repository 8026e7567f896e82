target_sources(tobrin_ui PRIVATE
  lyrics/CurrentLyric.cpp lyrics/CurrentLyric.h lyrics/LyricRow.cpp lyrics/LyricRow.h
  lyrics/LyricsScroll.cpp lyrics/LyricsScroll.h lyrics/LyricsTab.cpp lyrics/LyricsTab.h
  lyrics/LyricsViews.cpp lyrics/LyricsViews.h lyrics/PlainLyrics.cpp lyrics/PlainLyrics.h
  lyrics/SyncedLyrics.cpp lyrics/SyncedLyrics.h)
