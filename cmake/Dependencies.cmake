# Every outside library the program links, found once here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELDEPS REQUIRED IMPORTED_TARGET
  cairo freetype2 fontconfig harfbuzz harfbuzz-subset icu-uc icu-i18n
  libgsf-1 libcurl hunspell librsvg-2.0 zlib libjpeg xkbcommon)
find_package(Cups REQUIRED)
find_package(Threads REQUIRED)

if(VEL_BUILD_GUI AND NOT VEL_FUZZ)
  find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Multimedia Network DBus Test)
endif()
if(VEL_BUILD_TESTS AND NOT VEL_FUZZ)
  find_package(GTest REQUIRED)
endif()
if(VEL_BUILD_BENCH AND NOT VEL_FUZZ)
  find_package(benchmark REQUIRED)
endif()
