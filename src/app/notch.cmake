# The notch's window, its placement on a screen and the pointer logic.
target_sources(tobrin_app PRIVATE
  NotchPanel.cpp NotchPanel.h
  NotchPlacement.cpp NotchPlacement.h
  NotchShell.cpp NotchShell.h
  PointerController.cpp PointerController.h
  SwipeDetector.cpp SwipeDetector.h)
