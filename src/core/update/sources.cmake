# The maker's web site is a build setting: the updater reads its feed there,
# the settings and lyrics tabs open its pages, the lyrics client names it.
set(TOBRIN_MAKER_SITE "https://tobrin.app" CACHE STRING "Base address of the maker's web site (https, no trailing path)")
target_sources(tobrin_core PRIVATE update/MakerSite.h)
target_compile_definitions(tobrin_core PUBLIC TOBRIN_MAKER_SITE="${TOBRIN_MAKER_SITE}")

# The Ed25519 public key that update archives must be signed with, as the
# 44-character base64 text `sign-update keygen` prints. Without it the build
# never updates itself.
set(TOBRIN_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 Ed25519 public key for signed updates (empty: updates off)")
if(NOT TOBRIN_UPDATE_PUBLIC_KEY STREQUAL "" AND NOT TOBRIN_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]{43}=$")
  message(FATAL_ERROR "TOBRIN_UPDATE_PUBLIC_KEY must be a 44-character base64 Ed25519 public key")
endif()
target_sources(tobrin_core PRIVATE
  update/Feed.cpp update/Feed.h
  update/UpdateFetch.cpp update/UpdateFetch.h
  update/Updater.cpp update/Updater.h
  update/UpdaterConfig.cpp)
set_source_files_properties(update/UpdaterConfig.cpp PROPERTIES
  COMPILE_DEFINITIONS TOBRIN_UPDATE_PUBLIC_KEY="${TOBRIN_UPDATE_PUBLIC_KEY}")
