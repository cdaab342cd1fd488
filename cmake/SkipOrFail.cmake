# Included by the checks that ctest runs as scripts (cmake -P), whose skip it reads from the
# "SKIP: " line they print: a -P script of CMake 3.25 cannot exit with CTest's skip status.

# skip_or_fail(REASON [HINT]): ends the script that cannot check here: under CI=true, where
# nothing skips, with a failure that gives REASON; elsewhere with "SKIP: REASON" and HINT, the
# way to get what is missing. A macro, so that its return() ends the script itself.
macro(skip_or_fail reason)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${reason}")
  endif()
  message("SKIP: ${reason}${ARGN}")
  return()
endmacro()
