# Lyrics lookups started by song changes and by the lyrics setting.
target_sources(tobrin_app PRIVATE LyricsWiring.cpp)
