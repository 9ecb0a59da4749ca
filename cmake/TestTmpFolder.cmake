# cmake -DFOLDER=<dir> -DMODE=prepare|check -P TestTmpFolder.cmake
# prepare: an empty folder for the tests' temporary files.
# check: fails, listing them, when the tests left anything in it.
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
elseif(MODE STREQUAL "check")
  file(GLOB leftovers LIST_DIRECTORIES true "${FOLDER}/*" "${FOLDER}/.*")
  # The web engine's helper processes make their shared memory as files here, size them and
  # unlink them once mapped; one ended in between, as a payment page closes with its test,
  # leaves such a file, empty or already sized, that no test wrote.
  foreach(entry IN LISTS leftovers)
    get_filename_component(name "${entry}" NAME)
    if(name MATCHES "^\\.org\\.chromium\\.Chromium\\.[A-Za-z0-9]+$" AND NOT IS_DIRECTORY "${entry}")
      file(REMOVE "${entry}")
      list(REMOVE_ITEM leftovers "${entry}")
    endif()
  endforeach()
  if(leftovers)
    # What is inside tells which test left it.
    file(GLOB_RECURSE inside LIST_DIRECTORIES true "${FOLDER}/*")
    list(SUBLIST inside 0 40 inside)
    list(APPEND leftovers "-- holding:" ${inside})
    list(JOIN leftovers "\n  " listed)
    message(FATAL_ERROR "Tests left files behind in their temporary folder:\n  ${listed}")
  endif()
else()
  message(FATAL_ERROR "MODE must be prepare or check")
endif()
