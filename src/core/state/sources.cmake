target_sources(tobrin_core PRIVATE
  state/NotchState.cpp state/NotchState.h
  state/Peek.h
  state/SettingsTable.cpp state/SettingsTable.h
  state/SettingsWithDefaults.cpp state/SettingsWithDefaults.h
  state/Tab.cpp state/Tab.h
  state/Theme.cpp state/Theme.h)
