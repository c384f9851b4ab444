# Shared build rules: warnings, sanitizers and helpers that give every
# subsystem the same shape (one static library, one test binary beside it).

set(MIREN_WARNINGS -Wall -Wextra -Werror)
# libFuzzer: every library carries the coverage it steers by.
if(MIREN_LIBFUZZER)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Test code is built for compile speed: optimising it finds nothing. The
# code under test keeps the preset's flags. (-O0 rather than -Og, whose flow
# analysis warns falsely.)
set(MIREN_TEST_CODE_OPTIONS -O0)
set(MIREN_CODE_OPTIONS ${MIREN_WARNINGS})
if(NOT WIN32)
  # The SDL and cairo flags bring -pthread (so _REENTRANT) to some targets;
  # every source has it, so one precompiled header serves them all.
  list(APPEND MIREN_CODE_OPTIONS -pthread)
  list(APPEND MIREN_TEST_CODE_OPTIONS -pthread)
endif()

if(MIREN_SANITIZE)
  # -O1 with line tables is what the sanitizers need for sound reports, at
  # about half the compile time of the build type's -O2 -g.
  add_compile_options(-O1 -g1 -fsanitize=${MIREN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MIREN_SANITIZE})
endif()

# A source spends a third to a half of its compile time reading the standard
# headers: they are compiled once per preset into a precompiled header that
# every library reuses (and, with GoogleTest, one that every test binary
# reuses: tests/support). Its target has the flags that every library source
# has; a definition that the standard headers test, added to one target only,
# makes the header unusable there, which -Winvalid-pch reports.
set(MIREN_STANDARD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstring> <functional>
  <map> <memory> <mutex> <optional> <set> <string> <string_view> <thread> <utility> <vector>)
# Only the AddressSanitizer build: at -O3, and under ThreadSanitizer, GCC 12
# reports its false -Warray-bounds in std::string's inlined code as ours when
# that code comes precompiled.
set(MIREN_LIBRARY_PCH OFF)
if(MIREN_SANITIZE MATCHES "address")
  set(MIREN_LIBRARY_PCH ON)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/precompiled/library_headers.cc
    CONTENT "// Only the precompiled header's own compile.\n")
  add_library(miren_library_pch OBJECT ${PROJECT_BINARY_DIR}/generated/precompiled/library_headers.cc)
  target_compile_options(miren_library_pch PRIVATE ${MIREN_CODE_OPTIONS})
  target_precompile_headers(miren_library_pch PRIVATE ${MIREN_STANDARD_HEADERS})
endif()

# A target's sources are compiled a few at a time as one translation unit:
# the headers they share are read once per batch instead of once per file,
# which halves the build. So helpers in an anonymous namespace must have
# names of their own within their library or test binary.
# -DMIREN_UNITY_BUILD=OFF compiles each file on its own.
option(MIREN_UNITY_BUILD "Compile each target's sources in batches" ON)
set(MIREN_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
function(miren_unity target)
  if(MIREN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MIREN_UNITY_BATCH_SIZE})
  endif()
endfunction()

# Every library of the system, so benchmarks and fuzz drivers can link all of it.
set_property(GLOBAL PROPERTY MIREN_LIBRARIES "")

# miren_library(NAME <target> [DEPS <targets...>] [PRIVATE_DEPS <targets...>]
#               [FOLDERS <sub-folders...>])
# Builds every .cc of the calling folder (and of the FOLDERS named below it)
# that is neither a test nor a main.cc into one static library.
function(miren_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PRIVATE_DEPS;EXTRA_SOURCES;FOLDERS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cc)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cc$")
  add_library(${ARG_NAME} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${ARG_NAME} PRIVATE ${MIREN_CODE_OPTIONS})
  if(MIREN_LIBRARY_PCH)
    target_precompile_headers(${ARG_NAME} REUSE_FROM miren_library_pch)
  endif()
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  miren_unity(${ARG_NAME})
  set_property(GLOBAL APPEND PROPERTY MIREN_LIBRARIES ${ARG_NAME})
endfunction()

# The test binaries labelled "threaded", which are all the ThreadSanitizer
# preset runs and so all it builds.
if(MIREN_BUILD_TESTS)
  add_custom_target(miren_threaded_tests)
endif()

# Under Wine the test binaries run through this, which starts a program
# again only when Wine dropped it before it ran.
set(MIREN_WINE_TEST_RUNNER ${PROJECT_SOURCE_DIR}/tests/wine/run_test_program.sh)

# miren_tests(NAME <target> DEPS <targets...> [LABELS <labels...>] [FOLDERS <sub-folders...>])
# Builds every *_test.cc of the calling folder (and of the FOLDERS named below
# it) into one GoogleTest binary: a *_posix_test.cc only on Linux, a
# *_win32_test.cc only on Windows.
function(miren_tests)
  if(NOT MIREN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "DEPS;LABELS;FOLDERS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cc)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix_test\\.cc$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32_test\\.cc$")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_compile_options(${ARG_NAME} PRIVATE ${MIREN_WARNINGS} ${MIREN_TEST_CODE_OPTIONS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} miren_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${ARG_NAME} REUSE_FROM miren_test_pch)
  miren_unity(${ARG_NAME})
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if("threaded" IN_LIST ARG_LABELS)
    add_dependencies(miren_threaded_tests ${ARG_NAME})
  endif()
  set(filter)
  if(WIN32)
    set(filter TEST_FILTER "${MIREN_WINDOWS_TEST_FILTER}")
    set_target_properties(${ARG_NAME} PROPERTIES CROSSCOMPILING_EMULATOR ${MIREN_WINE_TEST_RUNNER})
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 ${filter} PROPERTIES ${properties})
endfunction()
