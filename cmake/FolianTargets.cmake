# Shared compile settings and the helpers that turn folders into targets.

# LLVM's linker links the sanitizer tree's few hundred test programs several times faster.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  find_program(FOL_LLD NAMES ld.lld-14 ld.lld)
  if(FOL_LLD)
    add_link_options("--ld-path=${FOL_LLD}")
  endif()
endif()

add_library(fol_options INTERFACE)
target_compile_options(fol_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# CI builds stop at the first warning, so a new one cannot land unnoticed. Local builds
# only show them, so that work in progress still builds.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" MATCHES "^(|0|false|FALSE|False|no|NO|off|OFF)$")
  set(fol_werror_default ON)
else()
  set(fol_werror_default OFF)
endif()
option(FOL_WERROR "Treat compiler warnings as errors" ${fol_werror_default})
if(FOL_WERROR)
  target_compile_options(fol_options INTERFACE -Werror)
endif()
if(FOL_SANITIZE)
  target_compile_options(fol_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(fol_options INTERFACE -fsanitize=address,undefined)
endif()

# fol_add_tests(<library> [extra libs...]): one test program per tests/*.cpp file, so a
# broken test file stops only itself.
function(fol_add_tests lib)
  if(NOT FOL_TESTS)
    return()
  endif()
  fol_add_tmp_check()
  find_program(FOL_DBUS_RUN_SESSION dbus-run-session)
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  file(GLOB test_helpers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp")
  set(test_defines
    FOL_TEST_APP_DIR="${FOL_APP_DIR}"
    FOL_TESTDATA_DIR="${FOL_TESTDATA_DIR}"
    FOL_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
  # The folder's test helpers are compiled once and their objects go into every test
  # program (objects, not an archive, so that hooks nobody calls, such as the leak
  # sanitizer's suppressions, are linked too).
  set(support_objects)
  if(test_helpers)
    add_library(${lib}_testsupport OBJECT ${test_helpers})
    target_link_libraries(${lib}_testsupport PRIVATE ${lib} ${ARGN} GTest::gtest fol_options)
    target_include_directories(${lib}_testsupport PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_compile_definitions(${lib}_testsupport PRIVATE ${test_defines})
    set(support_objects $<TARGET_OBJECTS:${lib}_testsupport>)
  endif()
  foreach(src IN LISTS test_sources)
    get_filename_component(name "${src}" NAME_WE)
    set(target "${lib}_${name}")
    add_executable(${target} "${src}" ${support_objects})
    target_link_libraries(${target} PRIVATE ${lib} ${ARGN} GTest::gtest GTest::gtest_main fol_options)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_compile_definitions(${target} PRIVATE ${test_defines})
    add_dependencies(${target} app_resources)
    # Every test process gets a session bus of its own: a notification one test posts
    # ("terminateFOL") must never reach a controller another test is running beside it.
    if(FOL_DBUS_RUN_SESSION)
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${FOL_DBUS_RUN_SESSION};--")
    endif()
    # The tests on a real desktop wait for the window manager; they run alone, so that a
    # busy machine cannot make its framing late.
    set(serial FALSE)
    if(name STREQUAL "DesktopStackingTest")
      set(serial TRUE)
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${lib}
      ENVIRONMENT "TMPDIR=${FOL_TEST_TMPDIR}" FIXTURES_REQUIRED fol_tmp RUN_SERIAL ${serial})
  endforeach()
endfunction()

# Tests get a temporary folder of their own in the build tree instead of /tmp. It is emptied
# before they run, and a last test fails, naming them, when anything was left in it.
set(FOL_TEST_TMPDIR "${CMAKE_BINARY_DIR}/test-tmp")
function(fol_add_tmp_check)
  get_property(done GLOBAL PROPERTY fol_tmp_check_added)
  if(done OR NOT FOL_TESTS)
    return()
  endif()
  set_property(GLOBAL PROPERTY fol_tmp_check_added TRUE)
  set(script "${PROJECT_SOURCE_DIR}/cmake/TestTmpFolder.cmake")
  add_test(NAME tmp.prepare COMMAND ${CMAKE_COMMAND} -DFOLDER=${FOL_TEST_TMPDIR} -DMODE=prepare -P ${script})
  add_test(NAME tmp.leftovers COMMAND ${CMAKE_COMMAND} -DFOLDER=${FOL_TEST_TMPDIR} -DMODE=check -P ${script})
  set_tests_properties(tmp.prepare PROPERTIES FIXTURES_SETUP fol_tmp)
  set_tests_properties(tmp.leftovers PROPERTIES FIXTURES_CLEANUP fol_tmp)
endfunction()

# For tests added by hand (fuzz targets): the same temporary folder and check.
function(fol_test_uses_tmp)
  fol_add_tmp_check()
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "TMPDIR=${FOL_TEST_TMPDIR}" FIXTURES_REQUIRED fol_tmp)
endfunction()
