# Run by ctest before testing (see qorvex_register_suites): lists the test program's GoogleTest
# suites and adds one test per suite, run as "--gtest_filter=<suite>.*". One process per suite
# instead of one per test: the sanitizer builds spend most of a short test in starting the program.
# Input variables: QORVEX_SUITE_PROGRAM, QORVEX_SUITE_LABELS, QORVEX_SUITE_ENVIRONMENT,
# QORVEX_SUITE_DIR.

get_filename_component(program_name "${QORVEX_SUITE_PROGRAM}" NAME)
if(NOT EXISTS "${QORVEX_SUITE_PROGRAM}")
  add_test("${program_name}_NOT_BUILT" "${QORVEX_SUITE_PROGRAM}")
  return()
endif()

execute_process(COMMAND "${QORVEX_SUITE_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${QORVEX_SUITE_DIR}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  add_test("${program_name}_LISTING_FAILED" "${QORVEX_SUITE_PROGRAM}" --gtest_list_tests)
  return()
endif()

# Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...");
# test lines are indented.
string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*" suite_lines "${listing}")
foreach(line IN LISTS suite_lines)
  if(line MATCHES "^\n?([^ .]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${suite}" "${QORVEX_SUITE_PROGRAM}" "--gtest_filter=${suite}.*")
    set_tests_properties("${suite}" PROPERTIES
      LABELS "${QORVEX_SUITE_LABELS}"
      ENVIRONMENT "${QORVEX_SUITE_ENVIRONMENT}"
      WORKING_DIRECTORY "${QORVEX_SUITE_DIR}")
  endif()
endforeach()
