# The Windows application icon, made by icotool (icoutils) from the desktop icons,
# data/icons/hicolor/<size>/apps/ovalith.png: each size as a bitmap, but 256 x 256, kept as the
# PNG it is, as Windows Vista and later read it. The same PNGs make the same bytes. Run as
#   cmake -DSOURCE_DIR=... -DOUTPUT=<the .ico to write> -P WindowsIcon.cmake
# by scripts/make-icons.sh, which writes data/windows/ovalith.ico, and, with -DEXPECTED=<that
# file>, by ctest (Windows.IconIsMadeFromTheDesktopIcons), which fails where the committed icon
# is not what these PNGs make; there, without icotool, it prints "SKIP: <why>", which ctest counts
# as skipped, but under CI=true fails.
include(${CMAKE_CURRENT_LIST_DIR}/SkipOrFail.cmake)
find_program(ICOTOOL icotool)
if(NOT ICOTOOL)
  set(reason "icotool is not installed (apt-get install icoutils)")
  # Making the icon needs it, whatever runs the script.
  if(NOT EXPECTED)
    message(FATAL_ERROR "${reason}")
  endif()
  skip_or_fail("${reason}")
endif()
set(icons "${SOURCE_DIR}/data/icons/hicolor")
set(bitmaps "")
foreach(size 16 32 48 64 128)
  list(APPEND bitmaps "${icons}/${size}x${size}/apps/ovalith.png")
endforeach()
execute_process(COMMAND "${ICOTOOL}" --create "--output=${OUTPUT}" ${bitmaps}
                        "--raw=${icons}/256x256/apps/ovalith.png"
                COMMAND_ERROR_IS_FATAL ANY)
if(EXPECTED)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${EXPECTED}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${EXPECTED} is not what icotool makes of ${icons}/*/apps/ovalith.png: "
                        "run scripts/make-icons.sh")
  endif()
endif()
