# The tray icon with its menu, and start at login.
target_sources(tobrin_app PRIVATE
  LoginItem.cpp LoginItem.h
  StatusMenu.cpp StatusMenu.h)
