# Helpers that turn source folders into targets. Each layer of the core is its own static
# library, so an include against the direction of the layers fails to link.

# vel_collect_sources(OUT ROOT DIRS dir... [EXCLUDE regex...])
# Gathers *.cpp below each DIR (relative to ROOT). The engine's folders hold no Qt code: the windows
# are under ui/, which no layer names (tests/source/SourceRulesTest.cpp keeps it so).
function(vel_collect_sources out root)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(result)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${root}/${dir}/*.cpp")
    list(APPEND result ${found})
  endforeach()
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER result EXCLUDE REGEX "${rx}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vel_add_layer(NAME DIRS dir... [EXCLUDE regex...] [DEPS target...])
function(vel_add_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  vel_collect_sources(srcs "${VEL_SRC_DIR}" DIRS ${ARG_DIRS} EXCLUDE ${ARG_EXCLUDE})
  if(srcs)
    vel_unity_sources(srcs ${name} ${srcs})
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${VEL_SRC_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${VEL_SRC_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vel_test_code(TARGET): the tests' own code is compiled with VEL_TEST_OPTIMIZE when it is set (the
# libraries it tests keep the build type's flags).
set(VEL_TEST_OPTIMIZE "" CACHE STRING "Optimisation flag for the tests' own code, e.g. -O1 (empty: the build type's)")
function(vel_test_code target)
  if(VEL_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${VEL_TEST_OPTIMIZE})
  endif()
endfunction()

# vel_add_test_suite(NAME DIRS dir... [EXCLUDE regex...] [LIBS target...] [LABEL label])
# One test program per layer.
function(vel_add_test_suite name)
  cmake_parse_arguments(ARG "" "LABEL" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${VEL_TESTS_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${rx}")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  vel_unity_sources(srcs ${name} ${srcs})
  add_executable(${name} ${srcs})
  # The main is the project's own (tests/support/main): the framework's, plus a report that names the
  # running case when the program dies of a signal.
  target_link_libraries(${name} PRIVATE veltestmain veltestsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  vel_test_code(${name})
  # Parsing the test framework and the standard library is half of a test object's compile time:
  # precompiled once per test program instead. The header is named as <...> so that the generated
  # cmake_pch.hxx (and so the precompiled header ccache hashes) is the same in any checkout folder.
  if(VEL_TEST_PCH)
    target_precompile_headers(${name} PRIVATE <support/TestPch.h>)
  endif()
  # One CTest entry per test program: starting a program per test case costs far more than the
  # cases themselves. GoogleTest names every failing case in the output.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
