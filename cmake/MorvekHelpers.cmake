# Shared settings for every target of the project: the language level, warnings and,
# in the sanitizer tree, the sanitizers. One helper per kind of target keeps them alike.

set(MORVEK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
set(MORVEK_THREAD_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)

function(morvek_target_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(MORVEK_SANITIZE)
    target_compile_options(${target} PRIVATE ${MORVEK_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC ${MORVEK_SANITIZER_FLAGS})
  endif()
  if(MORVEK_THREAD_SANITIZE)
    target_compile_options(${target} PRIVATE ${MORVEK_THREAD_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC ${MORVEK_THREAD_SANITIZER_FLAGS})
  endif()
endfunction()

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
endfunction()

# morvek_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable; CTest runs each of its tests on its own. Tests are listed when
# CTest runs, not at build time, so a build never executes test code.
function(morvek_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  morvek_target_settings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
