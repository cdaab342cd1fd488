# Installing as a desktop program: the executable, a desktop entry, icons and a manual page. The
# Debian package (debian/) installs these with `make install` and adds the copyright, changelog
# and documentation itself, compressed as Debian keeps them.
include(GNUInstallDirs)

# Directories made by the install are world-readable whatever the umask of whoever installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# On Windows the install is what the downloads hold, at their top level: the program and the two
# texts that cmake/Windows.cmake makes (scripts/package-windows.sh).
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  install(TARGETS ovalith RUNTIME DESTINATION .)
  install(FILES "${PROJECT_BINARY_DIR}/LICENSE.txt" "${PROJECT_BINARY_DIR}/README.txt"
          DESTINATION .)
  return()
endif()

configure_file(data/ovalith.1.in "${PROJECT_BINARY_DIR}/ovalith.1" @ONLY)

install(TARGETS ovalith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/ovalith.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES "${PROJECT_BINARY_DIR}/ovalith.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
