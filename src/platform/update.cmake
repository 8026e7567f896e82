# Self-update's platform services: blocking HTTP for background tasks, the
# Ed25519 check, and the staging, unpacking and swapping of bundle folders.
pkg_check_modules(UPDATE_SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(UPDATE_ARCHIVE REQUIRED IMPORTED_TARGET libarchive)

target_sources(tobrin_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BackgroundTasks.h
  ${CMAKE_CURRENT_LIST_DIR}/HttpGetter.h
  ${CMAKE_CURRENT_LIST_DIR}/SignatureCheck.h
  ${CMAKE_CURRENT_LIST_DIR}/UpdateFiles.h)

target_sources(tobrin_platform_linux PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/linux/BundleUpdateFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/BundleUpdateFiles.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/QtBackgroundTasks.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/QtBackgroundTasks.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/QtHttpGetter.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/QtHttpGetter.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/SafeUnpacker.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/SafeUnpacker.h
  ${CMAKE_CURRENT_LIST_DIR}/linux/SodiumSignatureCheck.cpp ${CMAKE_CURRENT_LIST_DIR}/linux/SodiumSignatureCheck.h)
target_link_libraries(tobrin_platform_linux PUBLIC Qt6::Network PRIVATE PkgConfig::UPDATE_SODIUM PkgConfig::UPDATE_ARCHIVE)

target_sources(tobrin_platform_fake PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fake/UpdateFakes.h)
