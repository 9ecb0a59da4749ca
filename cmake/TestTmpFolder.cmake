# cmake -DFOLDER=<dir> -DMODE=prepare|check -P TestTmpFolder.cmake
# prepare: an empty folder for the tests' temporary files.
# check: fails, listing them, when the tests left anything in it.
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
elseif(MODE STREQUAL "check")
  file(GLOB leftovers LIST_DIRECTORIES true "${FOLDER}/*" "${FOLDER}/.*")
  if(leftovers)
    list(JOIN leftovers "\n  " listed)
    message(FATAL_ERROR "Tests left files behind in their temporary folder:\n  ${listed}")
  endif()
else()
  message(FATAL_ERROR "MODE must be prepare or check")
endif()
