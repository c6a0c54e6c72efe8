# Build conventions. Everything is found by folder, so adding a file needs no edit here:
#   src/<subsystem>/*.cpp          -> static library qorvex_<subsystem>
#   tests/<subsystem>/*_test.cpp   -> <subsystem>_tests     (ctest label <subsystem>)
#   tests/<subsystem>/*_gl_test.cpp-> <subsystem>_gl_tests  (labels <subsystem>, gl; needs EGL)
#   tests/<subsystem>/*_thread_test.cpp -> <subsystem>_thread_tests (labels <subsystem>, threads;
#                                     only the subsystem's libraries and GoogleTest, no helpers, so
#                                     the ThreadSanitizer build compiles little: target
#                                     qorvex_thread_tests builds every such program)
#   tests/<subsystem>/*.cpp (other)-> helpers linked into both test programs
#   apps/<Program>/*.cpp           -> executable <Program>
#   tools/<tool>/*.cpp             -> executable <tool> (a <name>_test_host tool serves the tests
#                                     and is built with them)
#   fuzz/<name>.cpp                -> libFuzzer target fuzz_<name>; fuzz/seeds/<name>.cpp writes its seeds
#                                     (one program each for all targets and all writers: see qorvex_fuzzers)
#   bench/<name>.cpp               -> Google Benchmark program bench_<name>
# A subsystem made with PROGRAM (src/viewer) is one program's top layer: it stays out of
# QORVEX_ALL_LIBS, so only its own tests and the folders whose deps.cmake name it link it.
# ctest runs each GoogleTest suite of a test program as one test (cmake/discover_suites.cmake).
# A folder may hold deps.cmake, which sets QORVEX_EXTRA_LIBS for its executables.

set(QORVEX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough)
set(QORVEX_ALL_LIBS "" CACHE INTERNAL "")

# The sanitizer build is optimised lightly: its tests and fuzz targets run a fifth to a quarter
# faster, for about a tenth more compile time.
if(QORVEX_SANITIZE)
  add_compile_options(-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QORVEX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Line tables are all that sanitizer reports and backtraces need; full debug information costs
# about a quarter of the compile time. The last -g option on the command line wins.
if(QORVEX_SANITIZE OR QORVEX_TSAN)
  add_compile_options(-gline-tables-only)
else()
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# lld links the large test, tool and fuzz programs about three times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QORVEX_HAVE_LLD)
if(QORVEX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity builds: every library and program compiles its files in batches, so the headers they share
# are parsed once per batch instead of once per file (most of a cold build's time). Files whose
# file-local names clash with a neighbour's in those batches are batched among themselves instead:
# cmake/unity_separate.cmake. -DQORVEX_UNITY=OFF compiles file by file, for quicker rebuilds while
# editing.
option(QORVEX_UNITY "Compile each target's files in batches" ON)
if(QORVEX_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

# One batch of cmake/unity_separate.cmake: files (relative to the source root) that may share a
# translation unit with each other but not with the rest of their target. A file alone compiles on
# its own.
set_property(GLOBAL PROPERTY QORVEX_UNITY_BATCH_COUNT 0)
function(qorvex_unity_batch)
  get_property(count GLOBAL PROPERTY QORVEX_UNITY_BATCH_COUNT)
  math(EXPR count "${count} + 1")
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
  set_property(GLOBAL PROPERTY QORVEX_UNITY_BATCH_COUNT ${count})
  set_property(GLOBAL PROPERTY QORVEX_UNITY_BATCH_${count} ${ARGN})
endfunction()
if(QORVEX_UNITY)
  include(${CMAKE_CURRENT_LIST_DIR}/unity_separate.cmake)
endif()

# Takes the files of cmake/unity_separate.cmake out of the default batches of every target in the
# folders that define targets, and gives each target one translation unit per batch (the part of
# the batch it compiles, when that is more than one file) that includes them as the default batches
# do. Called once every target is defined.
function(qorvex_unity_separate)
  if(NOT QORVEX_UNITY)
    return()
  endif()
  get_property(count GLOBAL PROPERTY QORVEX_UNITY_BATCH_COUNT)
  set(dirs ${PROJECT_SOURCE_DIR})
  if(TARGET qorvex_test_support)
    list(APPEND dirs ${PROJECT_SOURCE_DIR}/tests/support)
  endif()
  foreach(dir ${dirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      foreach(n RANGE 1 ${count})
        get_property(batch GLOBAL PROPERTY QORVEX_UNITY_BATCH_${n})
        set(members)
        foreach(file ${batch})
          if(file IN_LIST sources)
            list(APPEND members ${file})
          endif()
        endforeach()
        list(LENGTH members size)
        if(NOT members)
          continue()
        elseif(size EQUAL 1)
          set_property(SOURCE ${members} DIRECTORY ${dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
          continue()
        endif()
        set(unit ${CMAKE_BINARY_DIR}/unity_batches/${target}_${n}.cxx)
        list(TRANSFORM members REPLACE "(.+)" "#include \"\\1\"" OUTPUT_VARIABLE lines)
        list(JOIN lines "\n" content)
        file(GENERATE OUTPUT ${unit} CONTENT "/* generated by cmake/Qorvex.cmake */\n${content}\n")
        set_property(SOURCE ${members} DIRECTORY ${dir}
                     PROPERTY HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE ${unit})
        set_property(SOURCE ${unit} DIRECTORY ${dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      endforeach()
    endforeach()
  endforeach()
endfunction()

# Objects name the checkout's files relative to its root (__FILE__, debug information), so that
# they are the same in every checkout.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
# clang's precompiled headers hold the checkout's absolute paths, so every object built with one
# would differ between checkouts and the compiler cache could not serve them to another clone. The
# sanitizer builds (clang) do without: in a unity build a header is parsed once per batch anyway.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# The compiler cache serves every checkout on the machine: paths below the checkout are hashed
# relative to it, the build folder is not hashed, and compiles with precompiled headers and files
# written just before the build are cached too.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(QORVEX_CCACHE env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QORVEX_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${QORVEX_CCACHE})
endif()

function(qorvex_apply_warnings target)
  target_compile_options(${target} PRIVATE ${QORVEX_WARNINGS})
endfunction()

function(qorvex_subsystem name)
  cmake_parse_arguments(ARG "PROGRAM" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(sources)
    add_library(qorvex_${name} STATIC ${sources})
    target_include_directories(qorvex_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qorvex_${name} PUBLIC ${ARG_LIBS})
    qorvex_apply_warnings(qorvex_${name})
    if(QORVEX_FUZZ)
      # Coverage counters in the libraries, so the fuzzers are guided inside the code they test.
      target_compile_options(qorvex_${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${name}/deps.cmake)
      set(QORVEX_EXTRA_LIBS "")
      include(${PROJECT_SOURCE_DIR}/src/${name}/deps.cmake)
      target_link_libraries(qorvex_${name} PUBLIC ${QORVEX_EXTRA_LIBS})
    endif()
  else()
    # Not built yet: an interface library keeps the layer chain linkable.
    add_library(qorvex_${name} INTERFACE)
    target_include_directories(qorvex_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qorvex_${name} INTERFACE ${ARG_LIBS})
  endif()
  if(NOT ARG_PROGRAM)
    set(QORVEX_ALL_LIBS ${QORVEX_ALL_LIBS} qorvex_${name} CACHE INTERNAL "")
  endif()
endfunction()

# Links the folder's deps.cmake extras into target.
function(qorvex_folder_deps target folder)
  if(EXISTS ${folder}/deps.cmake)
    set(QORVEX_EXTRA_LIBS "")
    include(${folder}/deps.cmake)
    target_link_libraries(${target} PRIVATE ${QORVEX_EXTRA_LIBS})
  endif()
endfunction()

# GoogleTest's headers cost about a second in every test file: each test program compiles them once.
# In the release build the test code itself compiles for speed of building (g++ -Og, line
# tables): the libraries under test keep the configuration's optimisation.
function(qorvex_test_code_flags target)
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CONFIG:RelWithDebInfo>,$<CXX_COMPILER_ID:GNU>>:-Og -g1>)
  # Under the sanitizers the test code itself is not optimised: it compiles faster and runs
  # little of the tests' time.
  if(QORVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# The test programs share one precompiled header, compiled by qorvex_test_support
# (tests/support/precompiled.h), since their flags and definitions are the same. A program linking
# Qt Test has none: Qt Test defines the checkout's absolute folders, which a header would carry into
# every object and so keep the compiler cache from serving another checkout (and such a program is
# a batch or two, which a header does not shorten). The thread-test programs link no support
# library: they compile their own, of GoogleTest alone. Call after the program's libraries are
# linked.
function(qorvex_test_compile target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if("qorvex_test_support" IN_LIST libs AND NOT "Qt6::Test" IN_LIST libs)
    target_precompile_headers(${target} REUSE_FROM qorvex_test_support)
  elseif(NOT "Qt6::Test" IN_LIST libs)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  qorvex_test_code_flags(${target})
endfunction()

# Registers the test program's suites with ctest when ctest starts (cmake/discover_suites.cmake).
function(qorvex_register_suites target labels environment)
  set(file ${CMAKE_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${file} CONTENT
"set(QORVEX_SUITE_PROGRAM \"$<TARGET_FILE:${target}>\")
set(QORVEX_SUITE_LABELS \"${labels}\")
set(QORVEX_SUITE_ENVIRONMENT \"${environment}\")
set(QORVEX_SUITE_DIR \"${CMAKE_BINARY_DIR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/discover_suites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

function(qorvex_tests)
  add_custom_target(qorvex_thread_tests)
  # No test writes into the program folder: its listing before the tests and after them must match
  # (every test requires the fixture program_folder, so ctest runs these two around any selection).
  set(listing ${CMAKE_BINARY_DIR}/program_folder_listing.txt)
  foreach(step save compare)
    add_test(NAME ProgramFolder_${step}
             COMMAND ${CMAKE_COMMAND} -DFOLDER=${QORVEX_BIN_DIR} -DLISTING=${listing} -DMODE=${step}
                     -P ${PROJECT_SOURCE_DIR}/cmake/program_folder_listing.cmake)
  endforeach()
  set_tests_properties(ProgramFolder_save PROPERTIES FIXTURES_SETUP program_folder)
  set_tests_properties(ProgramFolder_compare PROPERTIES FIXTURES_CLEANUP program_folder)
  file(GLOB dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
  foreach(dir ${dirs})
    get_filename_component(sub ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR sub STREQUAL "support")
      continue()
    endif()
    file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB gl CONFIGURE_DEPENDS ${dir}/*_gl_test.cpp)
    file(GLOB plain CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    file(GLOB threaded CONFIGURE_DEPENDS ${dir}/*_thread_test.cpp)
    set(helpers ${all})
    if(plain)
      list(REMOVE_ITEM helpers ${plain})
    endif()
    if(gl)
      list(REMOVE_ITEM plain ${gl})
      list(REMOVE_ITEM helpers ${gl})
    endif()
    if(threaded)
      list(REMOVE_ITEM plain ${threaded})
    endif()
    set(libs qorvex_${sub})
    if(NOT TARGET qorvex_${sub})
      set(libs ${QORVEX_ALL_LIBS})
    endif()
    if(plain)
      add_executable(${sub}_tests ${plain} ${helpers})
      set_target_properties(${sub}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      target_link_libraries(${sub}_tests PRIVATE ${libs} qorvex_test_support GTest::gtest_main GTest::gmock)
      qorvex_apply_warnings(${sub}_tests)
      qorvex_folder_deps(${sub}_tests ${dir})
      qorvex_test_compile(${sub}_tests)
      qorvex_register_suites(${sub}_tests "${sub}" "QORVEX_BIN_DIR=${QORVEX_BIN_DIR}")
    endif()
    if(gl)
      add_executable(${sub}_gl_tests ${gl} ${helpers})
      set_target_properties(${sub}_gl_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      target_link_libraries(${sub}_gl_tests PRIVATE ${libs} qorvex_test_support qorvex_test_gl GTest::gtest_main GTest::gmock)
      qorvex_apply_warnings(${sub}_gl_tests)
      qorvex_folder_deps(${sub}_gl_tests ${dir})
      qorvex_test_compile(${sub}_gl_tests)
      # Mesa leaks a little inside its EGL driver and unloads it, so LSan cannot be told by name.
      qorvex_register_suites(${sub}_gl_tests "${sub};gl"
        "ASAN_OPTIONS=detect_leaks=0;QORVEX_BIN_DIR=${QORVEX_BIN_DIR}")
    endif()
    if(threaded)
      add_executable(${sub}_thread_tests ${threaded} ${PROJECT_SOURCE_DIR}/tests/support/tsan_suppressions.cpp)
      set_target_properties(${sub}_thread_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      target_link_libraries(${sub}_thread_tests PRIVATE ${libs} GTest::gtest_main GTest::gmock)
      qorvex_apply_warnings(${sub}_thread_tests)
      qorvex_test_compile(${sub}_thread_tests)
      qorvex_register_suites(${sub}_thread_tests "${sub};threads" "QORVEX_BIN_DIR=${QORVEX_BIN_DIR}")
      add_dependencies(qorvex_thread_tests ${sub}_thread_tests)
    endif()
  endforeach()
endfunction()

function(qorvex_executables_in parent prefix)
  file(GLOB dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${parent}/*)
  foreach(dir ${dirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(name ${dir} NAME)
    if(name MATCHES "_test_host$" AND NOT QORVEX_TESTS)
      continue()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(sources)
      add_executable(${prefix}${name} ${sources})
      target_link_libraries(${prefix}${name} PRIVATE ${QORVEX_ALL_LIBS})
      qorvex_apply_warnings(${prefix}${name})
      qorvex_folder_deps(${prefix}${name} ${dir})
    endif()
  endforeach()
endfunction()

function(qorvex_apps)
  qorvex_executables_in(apps "")
endfunction()

function(qorvex_tools)
  qorvex_executables_in(tools "")
  if(EXISTS ${PROJECT_SOURCE_DIR}/tools/content.cmake)
    include(${PROJECT_SOURCE_DIR}/tools/content.cmake)
  endif()
endfunction()

# The target qorvex_programs builds what running the system needs and nothing more: the programs
# of apps/ and every shipped content file (the content_* targets of tools/content.cmake, with the
# tools that write them). scripts/run builds it.
function(qorvex_programs_target)
  add_custom_target(qorvex_programs)
  get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  file(GLOB apps LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/apps ${PROJECT_SOURCE_DIR}/apps/*)
  foreach(target ${targets})
    if(target MATCHES "^content_" OR target IN_LIST apps)
      add_dependencies(qorvex_programs ${target})
    endif()
  endforeach()
endfunction()

# The fuzz targets share one program, fuzz_targets, run through a link fuzz_<name> per target, and
# the seed writers one program, fuzz_seeds (fuzz/driver): the libraries are linked a few times, not
# twice per target. Each fuzz/<name>.cpp defines qorvex::fuzz_target::<name>::TestOneInput (and
# Initialize if it needs one), each fuzz/seeds/<name>.cpp qorvex::fuzz_seeds::<name>::Main; the
# drivers' tables are generated from the file names. A target that sets the sanitizers' options
# (__asan_default_options, __lsan_default_suppressions) sets them for its whole process, so it is a
# program of its own, fuzz_<name>.
function(qorvex_fuzz_program program driver table macro)
  set(tables ${CMAKE_BINARY_DIR}/fuzz_tables/${program})
  set(rows "")
  foreach(src ${ARGN})
    get_filename_component(name ${src} NAME_WE)
    file(STRINGS ${src} init REGEX "^int Initialize\\(")
    if(init)
      string(APPEND rows "${macro}_WITH_INIT(${name})\n")
    else()
      string(APPEND rows "${macro}(${name})\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${tables}/${table} CONTENT "${rows}")
  add_executable(${program} ${PROJECT_SOURCE_DIR}/fuzz/driver/${driver} ${ARGN})
  target_include_directories(${program} PRIVATE ${tables})
  target_link_libraries(${program} PRIVATE ${QORVEX_ALL_LIBS})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  qorvex_folder_deps(${program} ${PROJECT_SOURCE_DIR}/fuzz)
endfunction()

function(qorvex_fuzzers)
  file(GLOB targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
  file(GLOB writers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/seeds/*.cpp)
  set(shared "")
  set(programs "")
  foreach(src ${targets})
    get_filename_component(name ${src} NAME_WE)
    file(STRINGS ${src} own_options REGEX "__(asan|lsan)_default_")
    if(own_options)
      qorvex_fuzz_program(fuzz_${name} fuzz_targets_main.cpp fuzz_targets.inc QORVEX_FUZZ_TARGET ${src})
      list(APPEND programs fuzz_${name})
    else()
      list(APPEND shared ${src})
    endif()
  endforeach()
  qorvex_fuzz_program(fuzz_targets fuzz_targets_main.cpp fuzz_targets.inc QORVEX_FUZZ_TARGET ${shared})
  list(APPEND programs fuzz_targets)
  foreach(program ${programs})
    target_compile_options(${program} PRIVATE -fsanitize=fuzzer)
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
  endforeach()
  foreach(src ${shared})
    get_filename_component(name ${src} NAME_WE)
    add_custom_command(TARGET fuzz_targets POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink fuzz_targets fuzz_${name}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz VERBATIM)
  endforeach()
  qorvex_fuzz_program(fuzz_seeds fuzz_seeds_main.cpp fuzz_seed_writers.inc QORVEX_SEED_WRITER ${writers})
endfunction()

function(qorvex_benchmarks)
  file(GLOB targets CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  foreach(src ${targets})
    get_filename_component(name ${src} NAME_WE)
    add_executable(bench_${name} ${src})
    target_link_libraries(bench_${name} PRIVATE ${QORVEX_ALL_LIBS} benchmark::benchmark)
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    qorvex_folder_deps(bench_${name} ${PROJECT_SOURCE_DIR}/bench)
  endforeach()
endfunction()
