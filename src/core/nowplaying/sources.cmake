target_sources(tobrin_core PRIVATE
  nowplaying/AccentColor.cpp
  nowplaying/BridgeReader.cpp nowplaying/BridgeReader.h
  nowplaying/NowPlaying.cpp nowplaying/NowPlaying.h)
