# The lyrics service's address and display name are build settings; the
# TOBRIN_LRCLIB_URL environment variable overrides the address at run time.
set(TOBRIN_LRCLIB_URL "https://lrclib.net" CACHE STRING "Base address of the LRCLIB lyrics service")
set(TOBRIN_LYRICS_SERVICE_NAME "LRCLIB" CACHE STRING "The lyrics service's name as the texts show it")
target_sources(tobrin_core PRIVATE
  lyrics/LyricLine.h lyrics/Lyrics.cpp lyrics/Lyrics.h lyrics/LyricsParsing.cpp)
target_compile_definitions(tobrin_core PRIVATE
  TOBRIN_LRCLIB_DEFAULT_URL="${TOBRIN_LRCLIB_URL}"
  TOBRIN_LYRICS_SERVICE_NAME="${TOBRIN_LYRICS_SERVICE_NAME}")
