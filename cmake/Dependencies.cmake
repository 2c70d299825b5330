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

# Libraries that only some features use (downloads, SVG pictures, compound files, the spelling engine, printing) are opened when
# the feature first runs (platform/SharedLibrary.h), by the name the dynamic linker knows them by:
# the SONAME of the very library found above, so that the header compiled against and the library
# opened are the same version.
foreach(lazy IN ITEMS "CURL;curl" "RSVG;rsvg-2" "GSF;gsf-1" "HUNSPELL;hunspell-1.7" "CUPS;cups")
  list(GET lazy 0 key)
  list(GET lazy 1 stem)
  find_library(VEL_LAZY_${key} NAMES ${stem} HINTS ${VELDEPS_LIBRARY_DIRS})
  set(soname "")
  if(VEL_LAZY_${key} AND CMAKE_OBJDUMP)
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${VEL_LAZY_${key}}" OUTPUT_VARIABLE headers ERROR_QUIET)
    if(headers MATCHES "SONAME +([^ \n]+)")
      set(soname "${CMAKE_MATCH_1}")
    endif()
  endif()
  if(NOT soname)
    message(FATAL_ERROR "The shared library lib${stem}.so was not found among the dependencies")
  endif()
  set(VEL_SONAME_${key} "${soname}")
endforeach()

# Only libraries whose functions a program calls are recorded as its dependencies: every library
# recorded is loaded and relocated at each start, used or not.
add_link_options(LINKER:--as-needed)
