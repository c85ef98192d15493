# tarvisk_add_test(<name> DIR <folder of test sources> LIBS <libs...> [LABEL <label>])
# One GoogleTest executable per folder; every test case becomes a ctest test with the label.
function(tarvisk_add_test name)
  cmake_parse_arguments(T "" "DIR;LABEL" "LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${T_DIR}/*.cpp")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TARVISK_RESOURCE_DIR="${TARVISK_RESOURCE_DIR}"
    TARVISK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 60)
endfunction()

# tarvisk_add_bench(<name> SOURCES <files...> LIBS <libs...>)
function(tarvisk_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY TARVISK_BENCHES ${name})
endfunction()
