target_sources(tobrin_core PRIVATE
  state/NotchState.cpp state/NotchState.h
  state/Peek.h
  state/Tab.cpp state/Tab.h
  state/Theme.cpp state/Theme.h
  state/UserDefaults.cpp state/UserDefaults.h)
