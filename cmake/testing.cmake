# GoogleTest from Debian's sources, built for the flavour at hand.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Our hidden-visibility default must not reach GoogleTest's own symbols.
  foreach(t gtest gtest_main)
    set_target_properties(${t} PROPERTIES CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  endforeach()
endif()

# zqv_add_test(<name> SOURCES ... [LIBS ...]): one GoogleTest executable, one CTest entry.
# Under the windows flavour CTest runs it through Wine with a prefix inside the build tree.
function(zqv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE gtest gtest_main ${T_LIBS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/leaks.supp")
endfunction()
