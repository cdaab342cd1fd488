# The Windows build as a Windows program, included by the top-level CMakeLists.txt for a
# Windows target (cmake/mingw-w64-x86_64.cmake):
# - the GUI subsystem (-mwindows), so that a double-click opens only the program's window, and
#   no console. Its standard output is still whatever the starter gives it: a pipe or a file
#   where it is redirected, so the failure line reaches it;
# - its resources (data/windows/ovalith.rc.in): the application icon, which SDL2 gives the
#   window; the manifest (data/windows/ovalith.manifest.in), which declares it aware of each
#   monitor's DPI, so that Windows never stretches its pixels; and its version information;
# - the PE image version, project()'s major and minor;
# - stripped as it is linked (-s): MinGW's strip would rewrite the PE time stamp to the current
#   time. The file built is the one installed, the one the suite tests under Wine;
# - the two texts that the downloads hold beside it, LICENSE.txt and README.txt, with CRLF line
#   ends, and the installer's script (data/windows/ovalith.nsi.in), all configured here;
#   cmake/Packaging.cmake installs the program and the texts, and scripts/package-windows.sh
#   makes the zip and the installer of that install.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsInfo.cmake)
ovalith_windows_info("${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}")

enable_language(RC)
set(windows_data "${PROJECT_SOURCE_DIR}/data/windows")
set(OVALITH_WINDOWS_MANIFEST "${PROJECT_BINARY_DIR}/ovalith.manifest")
configure_file("${windows_data}/ovalith.manifest.in" "${OVALITH_WINDOWS_MANIFEST}" @ONLY)
configure_file("${windows_data}/ovalith.rc.in" "${PROJECT_BINARY_DIR}/ovalith.rc" @ONLY)
configure_file("${windows_data}/README.txt.in" "${PROJECT_BINARY_DIR}/README.txt" @ONLY
               NEWLINE_STYLE CRLF)
configure_file("${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_BINARY_DIR}/LICENSE.txt" @ONLY
               NEWLINE_STYLE CRLF)
configure_file("${windows_data}/ovalith.nsi.in" "${PROJECT_BINARY_DIR}/ovalith.nsi" @ONLY)
# What scripts/package-windows.sh names the downloads after.
file(WRITE "${PROJECT_BINARY_DIR}/package-version.txt" "${PROJECT_VERSION}\n")

target_sources(ovalith PRIVATE "${PROJECT_BINARY_DIR}/ovalith.rc")
# windres reads the icon and the manifest; CMake does not follow its includes.
set_source_files_properties("${PROJECT_BINARY_DIR}/ovalith.rc" PROPERTIES OBJECT_DEPENDS
                            "${OVALITH_WINDOWS_ICON};${OVALITH_WINDOWS_MANIFEST}")
set_target_properties(ovalith PROPERTIES WIN32_EXECUTABLE ON)
target_link_options(ovalith PRIVATE -s)
# The PE image version: CMake's link rule sets it from the target's VERSION, which would also
# name the file after it (ovalith.exe-1.0, and a link) when built on Linux; here the rule gets
# project()'s major and minor.
string(REGEX MATCHALL "[0-9]+" image_version "${OVALITH_VERSION_QUAD}")
list(GET image_version 0 major)
list(GET image_version 1 minor)
string(REPLACE "<TARGET_VERSION_MAJOR>" "${major}" CMAKE_CXX_LINK_EXECUTABLE
       "${CMAKE_CXX_LINK_EXECUTABLE}")
string(REPLACE "<TARGET_VERSION_MINOR>" "${minor}" CMAKE_CXX_LINK_EXECUTABLE
       "${CMAKE_CXX_LINK_EXECUTABLE}")

# What Windows' own calls see of the downloads, for the tests under Wine
# (tests/tools/windows_probe.cpp): built beside the program, never installed.
add_executable(ovalith_windows_probe "${PROJECT_SOURCE_DIR}/tests/tools/windows_probe.cpp")
target_compile_options(ovalith_windows_probe PRIVATE ${warning_options})
target_link_libraries(ovalith_windows_probe PRIVATE version shell32 ole32 uuid)
target_link_options(ovalith_windows_probe PRIVATE -s)
