# Each folder under src/ is one static library whose headers are reachable only by
# the targets that link it: the library's include root is a private folder in the
# build tree holding one link, <root>/<folder> -> src/<folder>. So
#   #include "model/chour.h"
# compiles in a target only when that target links tempex_model, and an include
# that points the wrong way up the layers fails to build.

function(tempex_expose_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# tempex_add_library(<folder> SOURCES ... [DEPS ...])
# Creates tempex_<folder> from the sources of the current folder.
function(tempex_add_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target tempex_${folder})
  add_library(${target} STATIC ${ARG_SOURCES})
  tempex_expose_headers(${target} ${folder})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# tempex_add_test(<name> SOURCES ... DEPS ... [ENVIRONMENT VAR=value ...])
# One GoogleTest executable; every test is registered with CTest, with the local
# calendar pinned to the institute's time zone.
find_program(TEMPEX_ENV_PROGRAM env REQUIRED)

function(tempex_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TEMPEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TEMPEX_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TEMPEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The environment rides on env(1) as the tests' launcher: gtest_discover_tests
  # flattens its PROPERTIES into one list, which keeps only the first variable of
  # an ENVIRONMENT property.
  # An empty session bus address keeps the tests away from the user's own keyring:
  # the program asks no keyring then (the keyring tests make a bus of their own).
  # Every month file a test writes lands in a history; one that names no state
  # folder of its own keeps it in the build tree, never in the user's.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${TEMPEX_ENV_PROGRAM};TZ=Europe/Rome;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;DBUS_SESSION_BUS_ADDRESS=;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state;${ARG_ENVIRONMENT}")
  # A case of a parameterised suite is listed under the name its suite's name
  # generator gives it; the printed parameter would put raw bytes and pointers
  # in the CTest name, different in every build.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
endfunction()
