# tarvisk_add_test(<name> DIR <folder of test sources> LIBS <libs...> [LABEL <label>])
# One GoogleTest program per folder, labelled `unit` (or LABEL); sources named Interop*.cpp (checks against real
# outside tools or peers) go into a second program <name>_interop labelled `interop`. Every test case
# becomes one ctest test.
function(tarvisk_add_test name)
  cmake_parse_arguments(T "" "DIR;LABEL" "LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${T_DIR}/*.cpp")
  set(unit_srcs "")
  set(interop_srcs "")
  set(shared_srcs "")
  foreach(src ${srcs})
    get_filename_component(file "${src}" NAME)
    if(file MATCHES "^Interop")
      list(APPEND interop_srcs "${src}")
    elseif(file MATCHES "Test\\.cpp$")
      list(APPEND unit_srcs "${src}")
    else()
      # Helpers of the folder's tests (fakes, fixtures) serve both programs.
      list(APPEND shared_srcs "${src}")
    endif()
  endforeach()
  if(unit_srcs)
    _tarvisk_test_program(${name} ${T_LABEL} ${unit_srcs} ${shared_srcs} LIBS ${T_LIBS})
  endif()
  if(interop_srcs)
    _tarvisk_test_program(${name}_interop interop ${interop_srcs} ${shared_srcs} LIBS ${T_LIBS})
  endif()
endfunction()

function(_tarvisk_test_program name label)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  add_executable(${name} ${P_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TARVISK_RESOURCE_DIR="${TARVISK_RESOURCE_DIR}"
    TARVISK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    TARVISK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # A whole-app test runs the app, its link threads and the simulated backend: two of ctest's jobs.
  set(processors 1)
  if(label STREQUAL "e2e")
    set(processors 2)
  endif()
  # Suites named Interop* are labelled interop wherever they live.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "-Interop*"
    PROPERTIES LABELS ${label} PROCESSORS ${processors}
    DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "Interop*"
    PROPERTIES LABELS interop
    DISCOVERY_TIMEOUT 60)
endfunction()

# tarvisk_add_bench(<name> SOURCES <files...> LIBS <libs...>)
function(tarvisk_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY TARVISK_BENCHES ${name})
endfunction()
