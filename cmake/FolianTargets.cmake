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

option(FOL_TEST_PCH "Precompile the headers the test programs share" ON)
set(FOL_TEST_PCH_HEADER "${CMAKE_CURRENT_LIST_DIR}/FolTestPch.h")
# Every test program may include the shared test helpers ("support/TestEventLoop.h" ...).
set(FOL_TEST_COMMON_DIR "${PROJECT_SOURCE_DIR}/platform/tests")
set(FOL_TEST_PCH_OPTIONS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Without a time stamp inside, ccache can keep the precompiled header and what uses it.
  set(FOL_TEST_PCH_OPTIONS -Xclang -fno-pch-timestamp)
endif()
# The test programs share precompiled headers, which must be compiled as position independent
# as the code that reads them; Qt asks its users for -fPIC, so every test program gets it.
set(FOL_TEST_PROGRAM_PCH_OPTIONS ${FOL_TEST_PCH_OPTIONS} -fPIC)

# The libraries' sources read the same standard and Qt headers over and over; in the
# sanitizer tree parsing them is a good part of each compile. Each library parses them once.
# (GCC's precompiled headers are several times larger, so the release tree does without.)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(fol_lib_pch_default ON)
else()
  set(fol_lib_pch_default OFF)
endif()
option(FOL_LIB_PCH "Precompile the headers the libraries' sources share" ${fol_lib_pch_default})
set(FOL_LIB_PCH_HEADER "${CMAKE_CURRENT_LIST_DIR}/FolLibPch.h")
set(FOL_LIB_STD_PCH_HEADER "${CMAKE_CURRENT_LIST_DIR}/FolLibStdPch.h")

# fol_precompile_library_headers([STD_ONLY <libraries>...]): gives every static library of
# the tree with a few sources or more its precompiled header. Called once every folder is
# added. The STD_ONLY libraries get the standard headers only: Qt's would bring its keyword
# macros (slots, emit ...) into sources that never include Qt and use those names.
function(fol_precompile_library_headers)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "STD_ONLY")
  if(NOT FOL_LIB_PCH)
    return()
  endif()
  fol_collect_targets("${PROJECT_SOURCE_DIR}" targets)  # from FolLinkCheck.cmake
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 3)
      continue()
    endif()
    # GLib's headers (libsecret's too) use Qt's keyword names as plain names: sources that
    # read them go without the precompiled header.
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(src IN LISTS sources)
      if(NOT IS_ABSOLUTE "${src}")
        set(src "${dir}/${src}")
      endif()
      file(STRINGS "${src}" glib_includes REGEX "#include <(glib|gio|libsecret)")
      if(glib_includes)
        set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    if(target IN_LIST arg_STD_ONLY)
      target_precompile_headers(${target} PRIVATE "${FOL_LIB_STD_PCH_HEADER}")
    else()
      target_precompile_headers(${target} PRIVATE "${FOL_LIB_PCH_HEADER}")
    endif()
    target_compile_options(${target} PRIVATE ${FOL_TEST_PCH_OPTIONS})
  endforeach()
endfunction()

# fol_add_test_pch_holder(<name> <options>): the target that makes one shared
# precompiled header of the test programs, once for the tree. It is made without the test
# folders' own definitions (their source folder differs from folder to folder), which the
# programs that reuse it add on top; fol_test_pch_qt has Qt's core and picture headers in it.
function(fol_add_test_pch_holder name options)
  if(TARGET ${name})
    return()
  endif()
  # A program, as the test programs are, so that it is compiled as they are (position
  # independent for a program), which the precompiled header must match.
  add_executable(${name} "${PROJECT_SOURCE_DIR}/cmake/FolTestPch.cpp")
  target_link_libraries(${name} PRIVATE GTest::gtest fol_options)
  if(name STREQUAL "fol_test_pch_qt")
    target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Gui)
  endif()
  target_compile_options(${name} PRIVATE ${options} ${FOL_TEST_PROGRAM_PCH_OPTIONS})
  target_precompile_headers(${name} PRIVATE "${FOL_TEST_PCH_HEADER}")
endfunction()

# What in a test's source marks it as using the session bus: the programs' controllers,
# their notifications and single-instance claim, buses and keyring daemons of its own, and
# child programs.
set(FOL_OWN_BUS_PATTERN
    "Controller|DistributedNotification|AppTestSupport|FOLRun|QDBus|SingleInstance|OwnRun|PrivateBus|QProcess|startDetached|XDesktop|SecretServiceDaemon|Bus")

# What in a test's source makes the whole process its own: sanitizer settings, a main or a
# test environment of its own. Such a file keeps a program to itself.
set(FOL_OWN_PROCESS_PATTERN
    "__lsan_default_suppressions|__asan_default_options|__ubsan_default_options|AddGlobalTestEnvironment|int main[ ]*\\(")

# fol_add_tests(<library> [extra libs...] [ALONE <file names>...]): the folder's tests/*.cpp
# files linked into a few test programs, as few as keep each test's surroundings: the files
# that need a session bus of their own, the desktop ones and the rest each get one program.
# A file listed after ALONE (the folder adds sources or settings for it alone), or one that
# sets up the process itself, gets a program of its own named <library>_<file name>, as does
# the only file of its kind. ctest still runs every test in a process of its own.
# fol_test_programs() tells which program holds a file.
function(fol_add_tests lib)
  if(NOT FOL_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ALONE")
  set(extra_libs ${arg_UNPARSED_ARGUMENTS})
  fol_add_tmp_check()
  # Every test program names and stops the programs its tests leave running.
  if(NOT TARGET fol_test_leftovers)
    add_library(fol_test_leftovers OBJECT "${FOL_TEST_COMMON_DIR}/common/LeftoverChildren.cpp")
    target_link_libraries(fol_test_leftovers PRIVATE GTest::gtest fol_options)
  endif()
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
  # Test code is compiled without optimisation, unlike the libraries it tests: it is a good
  # share of the sanitizer tree's compile time (most of it in the optimiser) and almost none
  # of its run time. The folder's precompiled header is made with the same level.
  set(test_options)
  if(FOL_SANITIZE)
    set(test_options -O0)
  endif()
  set(support_objects)
  if(test_helpers)
    add_library(${lib}_testsupport OBJECT ${test_helpers})
    target_link_libraries(${lib}_testsupport PRIVATE ${lib} ${extra_libs} GTest::gtest fol_options)
    target_include_directories(${lib}_testsupport PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${FOL_TEST_COMMON_DIR}")
    target_compile_definitions(${lib}_testsupport PRIVATE ${test_defines})
    target_compile_options(${lib}_testsupport PRIVATE ${test_options})
    set(support_objects $<TARGET_OBJECTS:${lib}_testsupport>)
  endif()

  # Folders whose tests read Qt share the precompiled header with Qt's headers in it; the
  # others one without, as Qt's keyword macros must not reach sources that never include Qt.
  set(pch_holder fol_test_pch_plain)
  get_target_property(lib_links ${lib} LINK_LIBRARIES)
  if(lib_links MATCHES "Qt6::")
    set(pch_holder fol_test_pch_qt)
  endif()
  foreach(src IN LISTS test_sources test_helpers)
    file(STRINGS "${src}" qt_includes REGEX "#include <Q")
    if(qt_includes)
      set(pch_holder fol_test_pch_qt)
      break()
    endif()
  endforeach()
  if(FOL_TEST_PCH)
    fol_add_test_pch_holder(${pch_holder} "${test_options}")
  endif()

  # Which program each file goes into.
  set(groups)
  set(names)
  foreach(src IN LISTS test_sources)
    get_filename_component(name "${src}" NAME_WE)
    list(APPEND names ${name})
    # A test process that talks on the bus, or starts programs that do, gets a session bus
    # of its own: a notification one test posts ("terminateFOL") must never reach a
    # controller another test is running beside it. The others skip the bus's start-up.
    file(READ "${src}" test_text)
    set(bus FALSE)
    if(FOL_DBUS_RUN_SESSION AND test_text MATCHES "${FOL_OWN_BUS_PATTERN}")
      set(bus TRUE)
    endif()
    # The tests on a real desktop spend most of their time waiting for the window manager
    # and the pointer, with their own X server each: they run beside the other tests, started
    # early by their recorded cost, not alone at the end one after another.
    set(desktop FALSE)
    if(name MATCHES "Desktop")
      set(desktop TRUE)
    endif()
    if(name IN_LIST arg_ALONE OR test_text MATCHES "${FOL_OWN_PROCESS_PATTERN}")
      set(group "${name}")
    else()
      set(group "tests")
      if(bus)
        set(group "bus_${group}")
      endif()
      if(desktop)
        set(group "desktop_${group}")
      endif()
    endif()
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(group_${group}_sources)
      set(group_${group}_names)
    endif()
    list(APPEND group_${group}_sources "${src}")
    set(group_${group}_bus ${bus})
    set(group_${group}_names ${group_${group}_names} ${name})
  endforeach()
  foreach(name IN LISTS arg_ALONE)
    if(NOT name IN_LIST names)
      message(FATAL_ERROR "fol_add_tests(${lib}): no tests/${name}.cpp to give a program of its own")
    endif()
  endforeach()

  set(programs)
  foreach(group IN LISTS groups)
    list(LENGTH group_${group}_sources count)
    if(count EQUAL 1)
      set(target "${lib}_${group_${group}_names}")
    else()
      set(target "${lib}_${group}")
    endif()
    list(APPEND programs ${target})
    foreach(name IN LISTS group_${group}_names)
      set_property(GLOBAL PROPERTY fol_test_program_${lib}_${name} ${target})
    endforeach()
    add_executable(${target} ${group_${group}_sources} ${support_objects} $<TARGET_OBJECTS:fol_test_leftovers>)
    target_link_libraries(${target} PRIVATE ${lib} ${extra_libs} GTest::gtest GTest::gtest_main fol_options)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${FOL_TEST_COMMON_DIR}")
    target_compile_definitions(${target} PRIVATE ${test_defines})
    target_compile_options(${target} PRIVATE ${test_options})
    # The headers every test program reads are parsed once for the whole tree.
    if(FOL_TEST_PCH)
      target_compile_options(${target} PRIVATE ${FOL_TEST_PROGRAM_PCH_OPTIONS})
      target_precompile_headers(${target} REUSE_FROM ${pch_holder})
    endif()
    add_dependencies(${target} app_resources)
    if(group_${group}_bus)
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${FOL_DBUS_RUN_SESSION};--")
    endif()
    # A test that skips itself (a tool or a desktop it needs did not come up) is counted as
    # skipped and named in the summary, not hidden among the passed ones.
    # Every window draws with the raster engine. Left to itself, Qt's X11 plugin probes GLX,
    # which loads Mesa's software driver and unloads it again: Debian 12's current Mesa leaks
    # 128 bytes there, and once the driver is gone the leak checker can neither name nor
    # suppress it, so each desktop test would fail on a leak that is not ours.
    # No test of ours runs near ten minutes, even on a loaded machine: one that does is stuck,
    # and is stopped and reported instead of holding up every run after it.
    # A parameterised test is named without gtest's "  # GetParam() = ..." remark (our
    # parameters have names of their own): ctest reads its recorded costs as space-separated
    # fields, so a name with spaces in it never gets its cost and would start last.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS ${lib} TIMEOUT 600
      ENVIRONMENT "TMPDIR=${FOL_TEST_TMPDIR}" ENVIRONMENT_MODIFICATION "QT_XCB_GL_INTEGRATION=set:none"
      FIXTURES_REQUIRED fol_tmp
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endforeach()
  set_property(GLOBAL PROPERTY fol_test_programs_${lib} ${programs})
endfunction()

# fol_test_programs(<variable> <library> [<file names>...]): the test programs of the folder's
# fol_add_tests(<library>) that hold the named tests/<name>.cpp files (all of its programs
# when none is named), each once; empty without tests.
function(fol_test_programs var lib)
  set(programs)
  if(ARGC GREATER 2)
    foreach(name IN LISTS ARGN)
      get_property(program GLOBAL PROPERTY fol_test_program_${lib}_${name})
      if(program)
        list(APPEND programs ${program})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES programs)
  else()
    get_property(programs GLOBAL PROPERTY fol_test_programs_${lib})
  endif()
  set(${var} ${programs} PARENT_SCOPE)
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
