target_sources(tobrin_core PRIVATE timer/TimerModel.cpp timer/TimerModel.h)
