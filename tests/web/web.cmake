# The browser tests (label web): Node's test runner over tests/web/*.test.mjs, against
# webadmin_test_host. Included by CMakeLists.txt after qorvex_tests(); this folder holds no
# GoogleTest suites. node_modules comes from `npm ci --ignore-scripts` (scripts/setup-deps).
find_program(QORVEX_NODE node)
if(QORVEX_NODE AND TARGET webadmin_test_host)
  add_dependencies(webadmin_test_host content_webadmin)
  add_test(NAME WebAdmin
           COMMAND ${QORVEX_NODE} --test --test-reporter=tap ${CMAKE_CURRENT_LIST_DIR}/webadmin.test.mjs
           WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(WebAdmin PROPERTIES
    LABELS web
    ENVIRONMENT "QORVEX_WEBADMIN_TEST_HOST=$<TARGET_FILE:webadmin_test_host>"
    SKIP_REGULAR_EXPRESSION "# skipped [1-9]"
    FIXTURES_REQUIRED program_folder
    TIMEOUT 300)
elseif("$ENV{CI}" STREQUAL "true")
  message(FATAL_ERROR "The browser tests need node (scripts/setup-deps installs it)")
endif()
