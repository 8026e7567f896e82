# The maker's web site is a build setting: the updater reads its feed there,
# the settings and lyrics tabs open its pages, the lyrics client names it.
set(TOBRIN_MAKER_SITE "https://tobrin.app" CACHE STRING "Base address of the maker's web site (https, no trailing path)")
target_sources(tobrin_core PRIVATE update/MakerSite.h)
target_compile_definitions(tobrin_core PUBLIC TOBRIN_MAKER_SITE="${TOBRIN_MAKER_SITE}")
