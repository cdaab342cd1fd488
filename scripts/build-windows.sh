#!/usr/bin/env bash
# Installs what is missing, then cross-builds the program for 64-bit Windows with MinGW-w64 into
# build/windows/ovalith.exe: a GUI program with its icon, manifest and version resource
# (cmake/Windows.cmake), stripped, with SDL2 and the C and C++ runtimes linked in, so it needs no
# DLL beside it, with CMakePresets.json's windows preset. Beside it, the probe that the tests run
# under Wine (ovalith_windows_probe.exe), which is never installed. Arguments are passed on to
# the program's CMake configure. scripts/package-windows.sh makes the downloads of this build.
#
# SDL2 comes from this Debian release's own libsdl2 source package (or stable's, where this
# release's cannot be had), built once and kept, installed, in build/windows-sdl and, where it can
# be written, in /var/cache/ovalith/sdl for every clone: remove that folder to take it again.
# When no such source package can be had, the script says why and exits with status 3, having
# built nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
use_commit_time
install_missing_packages "${WINDOWS_PACKAGES[@]}"

toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
sdl=$PWD/build/windows-sdl

static_sdl "$sdl" Windows "1 to 2 min on 2 to 13 cores" x86_64-w64-mingw32-gcc \
  cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain"

note "building the program for Windows with SDL2 from $(cat "$sdl/installed") (under 15 s)"
run_logged "configure" build/windows/logs/configure.log cmake --preset windows "$@" || exit 1
run_logged "build" build/windows/logs/build.log cmake --build --preset windows || exit 1
note "built build/windows/ovalith.exe ($(stat -c %s build/windows/ovalith.exe) bytes)"
