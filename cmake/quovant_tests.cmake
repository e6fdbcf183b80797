# The tests (built when QV_TESTS is ON): GoogleTest binaries registered with
# CTest, each test labelled by its kind so that one label is one loop:
#   ctest -L unit      the libraries through the headless console (seconds)
#   ctest -L e2e       the real programs in a pseudo-terminal
#   ctest -L install   the quovant command, the package, the command lines,
#                      printing through a CUPS queue
find_package(GTest REQUIRED)
include(GoogleTest)

# Under the sanitizers every test looks for leaks, in the test itself and in
# the programs it runs; what ncurses keeps for the life of a process is
# listed in the suppression file. Each test sets both variables itself,
# whatever the calling shell has set.
set(QV_LEAK_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/cmake/leak_suppressions.txt)
set(QV_LEAK_CHECK ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1" ENVIRONMENT_MODIFICATION
    "LSAN_OPTIONS=set:suppressions=${QV_LEAK_SUPPRESSIONS}:print_suppressions=0")

# qv_add_tests(NAME SOURCES a_test.cpp ... LIBS lib ... [LABEL unit|e2e|install]):
# one gtest binary per folder, each of its tests registered with CTest under
# the label (unit when none is given).
function(qv_add_tests name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qv_test_doubles qv_program_list GTest::gtest
                                        GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(env)
  if(QV_SANITIZE)
    set(env ${QV_LEAK_CHECK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${T_LABEL} ${env})
endfunction()

# qv_add_plain_test(NAME COMMAND ... [LABEL unit]): a test that is one command.
function(qv_add_plain_test name)
  cmake_parse_arguments(T "" "LABEL" "COMMAND" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL})
  if(QV_SANITIZE)
    set_tests_properties(${name} PROPERTIES ${QV_LEAK_CHECK})
  endif()
endfunction()
