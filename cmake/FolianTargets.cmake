# Shared compile settings and the helpers that turn folders into targets.

add_library(fol_options INTERFACE)
target_compile_options(fol_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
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
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  file(GLOB test_helpers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp")
  foreach(src IN LISTS test_sources)
    get_filename_component(name "${src}" NAME_WE)
    set(target "${lib}_${name}")
    add_executable(${target} "${src}" ${test_helpers})
    target_link_libraries(${target} PRIVATE ${lib} ${ARGN} GTest::gtest GTest::gtest_main fol_options)
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_compile_definitions(${target} PRIVATE
      FOL_TEST_APP_DIR="${FOL_APP_DIR}"
      FOL_TESTDATA_DIR="${FOL_TESTDATA_DIR}"
      FOL_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
    add_dependencies(${target} app_resources)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${lib})
  endforeach()
endfunction()
