# Installing as a desktop program (the executable, a desktop entry, icons, a manual page and the
# documentation where Debian keeps it) and the Debian package that CPack makes of it.
include(GNUInstallDirs)

# Debian names the documentation directory after the package, which is lower case.
set(OVALITH_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/ovalith")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The changelog and the README name the version too; a release that forgets either stops here
# rather than shipping a package whose changelog describes another version.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS data/changelog README.md LICENSE)
file(STRINGS data/changelog changelog_head LIMIT_COUNT 1)
string(REGEX MATCH "^ovalith \\(([^)]+)\\)" changelog_head "${changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "data/changelog's latest entry is '${CMAKE_MATCH_1}', not "
                      "${PROJECT_VERSION}: add an entry for this version")
endif()
file(READ README.md readme)
string(FIND "${readme}" "Version ${PROJECT_VERSION}." readme_version)
if(readme_version EQUAL -1)
  message(FATAL_ERROR "README.md does not say 'Version ${PROJECT_VERSION}.'")
endif()

# The copyright file in Debian's machine-readable format, with the licence text of LICENSE: one
# text to keep, not two that can drift apart.
file(READ LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" permission)
string(SUBSTRING "${licence}" ${permission} -1 licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
set(doc_build_dir "${PROJECT_BINARY_DIR}/doc")
file(WRITE "${doc_build_dir}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: Ovalith\n\n"
     "Files: *\n"
     "Copyright: 2026 The Ovalith developers\n"
     "License: Expat\n\n"
     "License: Expat\n ${licence}\n")
configure_file(data/ovalith.1.in "${doc_build_dir}/ovalith.1" @ONLY)

# Debian keeps manual pages, changelogs and larger documents compressed, without the name and
# time stamp that make two builds of the same text differ.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed_docs "")
foreach(doc "${doc_build_dir}/ovalith.1" "${PROJECT_SOURCE_DIR}/data/changelog"
            "${PROJECT_SOURCE_DIR}/README.md")
  get_filename_component(name "${doc}" NAME)
  set(staged "${doc_build_dir}/gz/${name}")
  add_custom_command(OUTPUT "${staged}.gz"
                     COMMAND ${CMAKE_COMMAND} -E copy "${doc}" "${staged}"
                     COMMAND ${GZIP_EXECUTABLE} -9nf "${staged}"
                     DEPENDS "${doc}" VERBATIM)
  list(APPEND compressed_docs "${staged}.gz")
endforeach()
add_custom_target(ovalith_docs ALL DEPENDS ${compressed_docs})
list(POP_FRONT compressed_docs manual_page)

install(TARGETS ovalith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's, or cmake --install --strip) also drops the sections that
# only name the compiler, as Debian's own packaging does.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ovalith\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES data/ovalith.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES "${manual_page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed_docs} "${doc_build_dir}/copyright" DESTINATION ${OVALITH_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ovalith)
set(CPACK_PACKAGE_VENDOR "The Ovalith developers")
set(CPACK_PACKAGE_CONTACT "The Ovalith developers <ovalith@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small animated ellipse demonstration for the desktop")
# Debian wants the long description in lines of at most 80 characters and CPack does not wrap.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Ovalith opens one 640 x 480 window and traces an ellipse in it, one white\n"
       "one-degree segment a frame on opaque black, 360 frames in about 7.5 seconds,\n"
       "then shows the finished picture until the window is closed.\n"
       "All of the drawing is its own code; SDL2 supplies the window, the events and\n"
       "the timing. It reads no arguments, files or settings.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
