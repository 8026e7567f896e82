# The keyboard lock's Linux services, put together for the models.
target_sources(tobrin_app PRIVATE KeyLockPlatform.cpp KeyLockPlatform.h)
