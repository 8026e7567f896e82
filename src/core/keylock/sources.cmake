target_sources(tobrin_core PRIVATE keylock/KeyboardLock.cpp keylock/KeyboardLock.h)
