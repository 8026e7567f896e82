target_sources(tobrin_core PRIVATE
  monitors/BatteryMonitor.cpp monitors/BatteryMonitor.h
  monitors/DownloadsWatcher.cpp monitors/DownloadsWatcher.h
  monitors/SingleLine.cpp monitors/SingleLine.h
  monitors/SystemStats.cpp monitors/SystemStats.h
  monitors/VolumeMonitor.cpp monitors/VolumeMonitor.h
  # The launch's wiring of the monitors to the peeks.
  launch/MonitorWiring.cpp launch/MonitorWiring.h)
