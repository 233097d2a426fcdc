# Shared settings for every target of the project: the language level, warnings and,
# in the sanitizer tree, the sanitizers. One helper per kind of target keeps them alike.

set(MORVEK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
set(MORVEK_THREAD_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
# The sanitizer trees keep line tables only: their reports name each frame's function, file and
# line from those, and the types and locals of full debug info, which nobody reads there, were a
# large part of what their files took to compile.
set(MORVEK_SANITIZER_DEBUG_INFO -g1)

# The RelWithDebInfo trees (the one the tests run in, the thread-checking one and the fuzz
# targets' libraries) keep line tables only, as the sanitizer trees do: a backtrace still names
# each frame's function, file and line, and full debug info took about two fifths of what each
# file took to compile. The Release trees of scripts/run and scripts/bench carry none.
set(MORVEK_OPTIMIZED_DEBUG_INFO $<$<CONFIG:RelWithDebInfo>:-g1>)

function(morvek_target_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(MORVEK_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_options(${target} PRIVATE ${MORVEK_OPTIMIZED_DEBUG_INFO})
  if(MORVEK_SANITIZE)
    target_compile_options(${target} PRIVATE ${MORVEK_SANITIZER_FLAGS} ${MORVEK_SANITIZER_DEBUG_INFO})
    target_link_options(${target} PUBLIC ${MORVEK_SANITIZER_FLAGS})
  endif()
  if(MORVEK_THREAD_SANITIZE)
    target_compile_options(${target} PRIVATE ${MORVEK_THREAD_SANITIZER_FLAGS} ${MORVEK_SANITIZER_DEBUG_INFO})
    target_link_options(${target} PUBLIC ${MORVEK_THREAD_SANITIZER_FLAGS})
  endif()
endfunction()

# The suites' and the benchmarks' own code is compiled for checking, not for speed or stepping
# through (the benchmarks are measured in scripts/bench's Release tree): line tables only (a
# failing test names its file and line itself) and no optimisation in the optimized trees, where
# optimising took about two thirds of what a test file takes to compile with its headers
# precompiled. The thread-checking tree keeps -O1, where unoptimised code would give its
# instrumentation every local to watch. The libraries under test keep the tree's options.
if(MORVEK_THREAD_SANITIZE)
  set(MORVEK_CHECKED_CODE_LEVEL -O1)
else()
  set(MORVEK_CHECKED_CODE_LEVEL -O0)
endif()
set(MORVEK_CHECKED_CODE_OPTIONS
  $<$<CONFIG:Debug,RelWithDebInfo>:-g1> $<$<CONFIG:RelWithDebInfo>:${MORVEK_CHECKED_CODE_LEVEL}>)

set(MORVEK_LIBRARY_PRECOMPILED_HEADERS
  <algorithm> <cstdint> <cstring> <functional> <map> <memory> <optional> <span> <string> <string_view>
  <utility> <vector>)

# morvek_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Makes the static library morvek_<name> and its alias Morvek::<name>.
function(morvek_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(target morvek_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(Morvek::${name} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  morvek_target_settings(${target})
  target_precompile_headers(${target} PRIVATE ${MORVEK_LIBRARY_PRECOMPILED_HEADERS})
endfunction()

# Headers that nearly every test file includes: GoogleTest, the temporary folders of Qt Core and
# the usual standard headers. Each suite parses them once, into a precompiled header, instead of
# once per file.
set(MORVEK_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h>
  <QDir> <QTemporaryDir>
  <algorithm> <cstdint> <filesystem> <fstream> <functional> <map> <memory> <optional> <string>
  <vector>)

# morvek_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable; CTest runs each of its tests on its own. Tests are listed when
# CTest runs, not at build time, so a build never executes test code.
function(morvek_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  morvek_target_settings(${name})
  target_precompile_headers(${name} PRIVATE ${MORVEK_TEST_PRECOMPILED_HEADERS})
  target_compile_options(${name} PRIVATE ${MORVEK_CHECKED_CODE_OPTIONS})
  # A test that skips (GTEST_SKIP: no real packages, no small disk to fill) is told as skipped,
  # never counted as passed.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()
