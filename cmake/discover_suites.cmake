# Run by ctest before testing (see qorvex_register_suites): lists the test program's GoogleTest
# suites and adds one test per group of up to eight of them, named by its suites and run as
# "--gtest_filter=<suite>.*:<suite>.*...". One process per group instead of one per test or per
# suite: the sanitizer builds spend most of a short test in starting and ending the program.
# Every group requires the fixture program_folder (no test writes into the program folder: see
# cmake/program_folder_listing.cmake).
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
set(suites)
foreach(line IN LISTS suite_lines)
  if(line MATCHES "^\n?([^ .]+)\\.")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(group_size 8)
list(LENGTH suites count)
set(first 0)
while(first LESS count)
  list(SUBLIST suites ${first} ${group_size} group)
  list(JOIN group " " name)
  list(TRANSFORM group APPEND ".*")
  list(JOIN group ":" filter)
  add_test("${name}" "${QORVEX_SUITE_PROGRAM}" "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES
    LABELS "${QORVEX_SUITE_LABELS}"
    ENVIRONMENT "${QORVEX_SUITE_ENVIRONMENT}"
    WORKING_DIRECTORY "${QORVEX_SUITE_DIR}"
    FIXTURES_REQUIRED program_folder)
  math(EXPR first "${first} + ${group_size}")
endwhile()
