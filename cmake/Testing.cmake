# package_add_test(NAME name SOURCES files... LIBS libs...)
# One GoogleTest program per call; every test case becomes its own CTest test.
include(GoogleTest)

function(package_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(FUZZ)
    # Defined but never built in a fuzz tree, so folders may still refer to their tests.
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${T_NAME} ${T_SOURCES})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(FUZZ)
    return()
  endif()
  if(PACKAGE_TESTS_CANNOT_RUN)
    # Built, so the build is checked, but this machine cannot start the program.
    add_test(NAME ${T_NAME}.cannot_run_here COMMAND ${CMAKE_COMMAND} -E echo "${PACKAGE_TESTS_CANNOT_RUN}")
    set_tests_properties(${T_NAME}.cannot_run_here PROPERTIES SKIP_REGULAR_EXPRESSION ".")
    return()
  endif()
  # One variable per property: a list in one property value reaches CTest split into two.
  gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_NAME}." DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "PACKAGE_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
                                  ENVIRONMENT_MODIFICATION "PACKAGE_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}")
endfunction()

# package_add_fuzzer(NAME name SOURCES files... LIBS libs...): a libFuzzer target, built only with FUZZ=ON.
function(package_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${F_NAME})
endfunction()

# package_add_bench(NAME name SOURCES files... LIBS libs... DEPENDS targets...): a benchmark
# program in bench/ that prints its pair lines (bench/README.md) and is built by `bench_all`;
# DEPENDS names what it loads at run time (a deliverable it opens with dlopen, a demo's data).
function(package_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} bench_pairs)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(B_DEPENDS)
    add_dependencies(${B_NAME} ${B_DEPENDS})
  endif()
  if(NOT TARGET bench_all)
    add_custom_target(bench_all)
  endif()
  add_dependencies(bench_all ${B_NAME})
endfunction()
