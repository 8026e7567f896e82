target_sources(tobrin_ui PRIVATE
  stats/Sparkline.cpp stats/Sparkline.h
  stats/StatsTab.cpp stats/StatsTab.h)
