# Checks the Windows program as it ships, from its bytes: the GUI subsystem, the PE image
# version (project()'s major and minor), stripped (no .debug_* section, no symbol), and the
# manifest resource that declares it aware of each monitor's DPI. What Windows' own calls read of
# its version resource and icon is checked under Wine (tests/windows_package_test.cpp). Run by
# ctest (Windows.ProgramIsAStrippedGuiProgramAwareOfEachMonitorsDpi) as
#   cmake -DPROGRAM=<ovalith.exe> -DVERSION=X.Y.Z -P WindowsCheck.cmake
# Without MinGW's binutils, or without the program, as the Wine tests are without it, it prints
# "SKIP: <why>", which ctest counts as skipped; under CI=true it fails instead.
include(${CMAKE_CURRENT_LIST_DIR}/SkipOrFail.cmake)
if(NOT EXISTS "${PROGRAM}")
  skip_or_fail("${PROGRAM} is missing: scripts/package-windows.sh makes it")
endif()
foreach(tool objdump windres)
  find_program(${tool}_exe x86_64-w64-mingw32-${tool})
  if(NOT ${tool}_exe)
    skip_or_fail("x86_64-w64-mingw32-${tool} is not installed"
                 " (apt-get install binutils-mingw-w64-x86-64)")
  endif()
endforeach()

set(disagreements "")
execute_process(COMMAND "${objdump_exe}" -p -h -t "${PROGRAM}" OUTPUT_VARIABLE dump
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT dump MATCHES "\nSubsystem[ \t]+00000002[ \t]+\\(Windows GUI\\)")
  list(APPEND disagreements "its subsystem is not the GUI's (2)")
endif()
string(REGEX MATCHALL "[0-9]+" numbers "${VERSION}")
list(GET numbers 0 major)
list(GET numbers 1 minor)
if(NOT dump MATCHES "\nMajorImageVersion[ \t]+${major}\n" OR
   NOT dump MATCHES "\nMinorImageVersion[ \t]+${minor}\n")
  list(APPEND disagreements "its image version is not ${major}.${minor}")
endif()
if(dump MATCHES "[ \t](\\.debug_[a-z_]+)")
  list(APPEND disagreements "it has a section ${CMAKE_MATCH_1}: it is not stripped")
endif()
if(NOT dump MATCHES "SYMBOL TABLE:\nno symbols")
  list(APPEND disagreements "it has symbols: it is not stripped")
endif()

# windres writes the resources out as a resource script: the manifest as its lines.
execute_process(COMMAND "${windres_exe}" --input "${PROGRAM}" --output-format rc
                OUTPUT_VARIABLE resources ERROR_VARIABLE error RESULT_VARIABLE failed)
if(failed)
  list(APPEND disagreements "windres read no resources: ${error}")
elseif(NOT resources MATCHES "\n1 24 /\\* RT_MANIFEST \\*/\nBEGIN\n(.*)\nEND")
  list(APPEND disagreements "it has no manifest (resource 1 of type 24)")
else()
  set(manifest "${CMAKE_MATCH_1}")
  foreach(setting ">true/pm</dpiAware>" ">PerMonitorV2, PerMonitor</dpiAwareness>"
          "level=\"\"asInvoker\"\"")
    string(FIND "${manifest}" "${setting}" at)
    if(at EQUAL -1)
      list(APPEND disagreements "its manifest does not hold ${setting}")
    endif()
  endforeach()
endif()

if(disagreements)
  list(JOIN disagreements "\n  " disagreements)
  message(FATAL_ERROR "${PROGRAM}:\n  ${disagreements}")
endif()
