target_sources(tobrin_app PRIVATE QuitOnSignal.cpp QuitOnSignal.h)
