# What the Windows program, its installer and their version resources say of themselves, each
# from the one place that holds it: the version from project(VERSION), the copyright line and
# the publisher (its holder) from LICENSE, the description from the desktop entry. Included by
# cmake/Windows.cmake and by the checks of the built files (cmake/WindowsCheck.cmake).
#
# ovalith_windows_info(SOURCE_DIR VERSION) sets, in the caller's scope:
#   OVALITH_COPYRIGHT       "Copyright 2026 The Ovalith developers", LICENSE's line
#   OVALITH_PUBLISHER       "The Ovalith developers", that line's holder
#   OVALITH_DESCRIPTION     the desktop entry's Comment
#   OVALITH_VERSION_QUAD    VERSION in Windows' four numbers, "1.0.0.0"
#   OVALITH_VERSION_COMMAS  the same as a resource script writes them, "1,0,0,0"
#   OVALITH_WINDOWS_ICON    the application icon, which scripts/make-icons.sh makes
function(ovalith_windows_info source_dir version)
  file(STRINGS "${source_dir}/LICENSE" notice REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT notice MATCHES "^Copyright [0-9, -]+ ([^\"]+)$")
    message(FATAL_ERROR "LICENSE has no line 'Copyright <years> <holder>': '${notice}'")
  endif()
  set(OVALITH_COPYRIGHT "${notice}" PARENT_SCOPE)
  set(OVALITH_PUBLISHER "${CMAKE_MATCH_1}" PARENT_SCOPE)

  file(STRINGS "${source_dir}/data/ovalith.desktop" comment REGEX "^Comment=" LIMIT_COUNT 1)
  string(REGEX REPLACE "^Comment=" "" comment "${comment}")
  if(comment STREQUAL "" OR comment MATCHES "\"")
    message(FATAL_ERROR "data/ovalith.desktop has no Comment= line without quotes")
  endif()
  set(OVALITH_DESCRIPTION "${comment}" PARENT_SCOPE)

  if(NOT version MATCHES "^([0-9]+)(\\.([0-9]+))?(\\.([0-9]+))?(\\.([0-9]+))?$")
    message(FATAL_ERROR "'${version}' is no version of up to four numbers")
  endif()
  set(numbers "")
  foreach(group 1 3 5 7)
    if("${CMAKE_MATCH_${group}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${CMAKE_MATCH_${group}})
    endif()
  endforeach()
  list(JOIN numbers "." quad)
  list(JOIN numbers "," commas)
  set(OVALITH_VERSION_QUAD "${quad}" PARENT_SCOPE)
  set(OVALITH_VERSION_COMMAS "${commas}" PARENT_SCOPE)
  set(OVALITH_WINDOWS_ICON "${source_dir}/data/windows/ovalith.ico" PARENT_SCOPE)
endfunction()
