# cmake -DOUT=<generated content root> -DSOURCE_DIR=<source tree> -P WriteBuildFacts.cmake
# "buildtimestamp": the UTC build time as YYYYMMDD.HHMM; string(TIMESTAMP)
# takes SOURCE_DATE_EPOCH when it is set, so builds can be reproducible.
# "buildhash": the source's commit id, left out when the source is not a checkout.
# A file is rewritten only when its text changes.
function(write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

string(TIMESTAMP stamp "%Y%m%d.%H%M" UTC)
write_if_changed(${OUT}/buildtimestamp.txt "${stamp}")

find_package(Git QUIET)
set(hash "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse HEAD
                  OUTPUT_VARIABLE hash RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    set(hash "")
  endif()
endif()
if(hash STREQUAL "")
  file(REMOVE ${OUT}/buildhash.txt)
else()
  write_if_changed(${OUT}/buildhash.txt "${hash}")
endif()
