include(GoogleTest)

# Time limit of one test case, in seconds. Sanitized code runs several times
# slower, so its cases get more.
if(QZ_SANITIZE)
  set(QZ_TEST_TIMEOUT 600 CACHE STRING "Time limit of one test case (s)")
else()
  set(QZ_TEST_TIMEOUT 180 CACHE STRING "Time limit of one test case (s)")
endif()

# qz_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder group; each of its test cases is a
# CTest test of its own (`ctest -R Suite.Case`), listed when ctest runs, so a
# binary that does not start fails its tests instead of the build.
# The shared test main (tests/support) sets the headless platform, the
# dialog test responder and the bundled test font.
function(qz_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qz_test_main GTest::gtest GTest::gmock)
  # Test sources are half of the build's compile time, most of it spent
  # on headers and assertion macros: in the optimised builds they compile at
  # -Og with line tables only (a cadlib test: 13 s at -O2 -g, 8 s here), and
  # eight sources of a test program at a time as one unit (a third less:
  # the standard library, GoogleTest and our headers are read once for
  # eight). File-local helpers of test sources therefore need names of their
  # own within their test program. The code under test keeps the build's
  # own flags.
  if(NOT QZ_SANITIZE AND NOT QZ_BUILD_FUZZ)
    if(QZ_DEBUG_INFO)
      target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-Og -g1>)
    else()
      target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-Og>)
    endif()
  endif()
  if(QZ_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QZ_UNITY_TESTS})
  endif()
  target_compile_definitions(${name} PRIVATE
    QZ_SHARED_TESTDATA="${QZ_SHARED_TESTDATA}"
    QZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QZ_PROGRAM_DIR="${QZ_PROGRAM_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES NO_PRETTY_TYPES
    DISCOVERY_TIMEOUT 120
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT ${QZ_TEST_TIMEOUT}
      LABELS ${name})
endfunction()

# qz_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# Google Benchmark programs; `make bench` builds and runs them all. They are
# not part of the default build (nor of `make test`): build one with
# `cmake --build build --target <name>`.
function(qz_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QZ_BUILD_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  # Generated drawings take the tests' random sequence (support/xorshift.h).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY QZ_BENCHES ${name})
endfunction()

# qz_add_fuzz(<name> SOURCES <files...> LIBS <targets...>)
# libFuzzer targets. With QZ_BUILD_FUZZ=ON (clang) every library they reach
# is compiled with coverage and AddressSanitizer, and the targets are part of
# the build. In any other build they are made on request (`--target
# fuzzers`) from the build's own libraries and clang's libFuzzer runtime,
# when it is installed: the mutation engine, time and memory limits and
# crash inputs of libFuzzer over code without coverage or address checks.
# That costs no second compile of the libraries (what a machine of two cores
# can afford in CI); the instrumented build finds more.
if(NOT QZ_BUILD_FUZZ AND NOT QZ_SANITIZE AND NOT DEFINED QZ_FUZZ_RUNTIME)
  find_program(QZ_CLANG_FOR_RUNTIME NAMES clang++ clang)
  set(_runtime "")
  if(QZ_CLANG_FOR_RUNTIME)
    execute_process(COMMAND ${QZ_CLANG_FOR_RUNTIME} -print-file-name=libclang_rt.fuzzer_no_main-x86_64.a
                    OUTPUT_VARIABLE _runtime OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT _runtime OR NOT IS_ABSOLUTE "${_runtime}" OR NOT EXISTS "${_runtime}")
    set(_runtime "")
  endif()
  set(QZ_FUZZ_RUNTIME "${_runtime}" CACHE FILEPATH "libFuzzer runtime for fuzz targets of an uninstrumented build")
endif()
function(qz_add_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(QZ_BUILD_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  elseif(QZ_FUZZ_RUNTIME AND NOT QZ_SANITIZE)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/uninstrumented_coverage.cpp)
    set_source_files_properties(${ARG_SOURCES} TARGET_DIRECTORY ${name}
                                PROPERTIES COMPILE_OPTIONS -fsanitize-coverage=trace-cmp)
    target_link_libraries(${name} PRIVATE ${QZ_FUZZ_RUNTIME} Threads::Threads ${CMAKE_DL_LIBS})
  else()
    return()
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY QZ_FUZZERS ${name})
endfunction()

# qz_glob_sources(<out_sources> <out_tests> [<subfolder>...]) over the
# calling folder and the subfolders named: *_test.cpp files are tests, other
# *.cpp files are sources. Keeps the per-folder CMakeLists free of file
# lists that several people edit.
function(qz_glob_sources out_src out_tests)
  set(_patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARGN})
    list(APPEND _patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB _all CONFIGURE_DEPENDS ${_patterns})
  set(_src)
  set(_tests)
  foreach(f ${_all})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND _tests ${f})
    else()
      list(APPEND _src ${f})
    endif()
  endforeach()
  set(${out_src} ${_src} PARENT_SCOPE)
  set(${out_tests} ${_tests} PARENT_SCOPE)
endfunction()

# qz_link_kernel_lto(<target>)
# Links the geometry kernel into <target> with link-time optimisation where
# the build makes it (QZ_KERNEL_LTO, see the top CMakeLists.txt).
function(qz_link_kernel_lto name)
  if(QZ_KERNEL_LTO AND TARGET ${name})
    set_target_properties(${name} PROPERTIES QZ_KERNEL_LTO ON)
    target_link_options(${name} PRIVATE -flto=auto)
  endif()
endfunction()
