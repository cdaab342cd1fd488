#!/usr/bin/env bash
# Installs what is missing, then cross-builds the program for 64-bit Windows with MinGW-w64 into
# build/windows/ovalith.exe: a console program with SDL2 and the C and C++ runtimes linked in,
# so it needs no DLL beside it, with CMakePresets.json's windows preset. Arguments are passed on
# to the program's CMake configure.
#
# SDL2 comes from this Debian release's own libsdl2 source package (or stable's, where this
# release's cannot be had), built once and kept, installed, in build/windows-sdl: remove that
# folder to build it again. When no such source package can be had, the script says why and
# exits with status 3, having built nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
install_missing_packages "${WINDOWS_PACKAGES[@]}"

toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
sdl=$PWD/build/windows-sdl

# Prints the log and stops with `status`, for the steps whose output is only kept in a log.
fail_with_log() {
  local status=$1 log=$2 message=$3
  tail -n 30 "$log" >&2
  echo "$message (the whole log: $log)" >&2
  exit "$status"
}

# Unpacks the libsdl2 source package into $sdl/source. It comes from the archive and suite that
# this system's libsdl2-dev comes from, through a source list of its own: the system's sources,
# package lists and caches are left as they are. Where that suite's package cannot be had (an
# unstable one can be listed before the archive serves its files), stable's is taken.
fetch_sdl_source() {
  local origin uri suite
  # "http://deb.debian.org/debian bookworm/main amd64 Packages"
  origin=$(apt-cache madison libsdl2-dev | awk -F ' [|] ' '$3 ~ / Packages$/ { print $3; exit }')
  if [ -z "$origin" ]; then
    echo "apt has no libsdl2-dev in its lists to find the archive by; run apt-get update" >&2
    exit 3
  fi
  read -r uri suite _ <<<"$origin"
  suite=${suite%%/*}
  : >"$sdl/fetch.log"
  fetch_sdl_source_of "$uri" "$suite" && return 0
  if [ "$suite" != stable ]; then
    echo "== no libsdl2 source package of $suite to be had; taking stable's" >&2
    fetch_sdl_source_of "$uri" stable && return 0
  fi
  fail_with_log 3 "$sdl/fetch.log" "could not fetch a libsdl2 source package"
}

# fetch_sdl_source_of ARCHIVE SUITE
fetch_sdl_source_of() {
  local uri=$1 suite=$2 keyring signed_by=""
  for keyring in /usr/share/keyrings/debian-archive-keyring.{gpg,pgp}; do
    if [ -f "$keyring" ]; then
      signed_by="[signed-by=$keyring] "
      break
    fi
  done
  local apt=$sdl/apt
  rm -rf "$apt" "$sdl/source"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$sdl/source"
  echo "deb-src $signed_by$uri $suite main" >"$apt/sources.list"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  echo "== fetching the libsdl2 source package of $suite" >&2
  {
    apt-get "${options[@]}" update &&
      (cd "$sdl/source" && apt-get "${options[@]}" source libsdl2)
  } >>"$sdl/fetch.log" 2>&1
}

# Builds SDL2, static only, with its own CMake build, and installs it into $sdl/prefix; the file
# $sdl/installed, written last, names the source it came from.
build_sdl() {
  local source
  source=$(find "$sdl/source" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
  rm -rf "$sdl/build" "$sdl/prefix"
  echo "== building SDL2 for Windows from $(basename "$source"), once (a minute or more)" >&2
  {
    cmake -G Ninja -S "$source" -B "$sdl/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
      -DCMAKE_INSTALL_PREFIX="$sdl/prefix" &&
      cmake --build "$sdl/build" --parallel 8 &&
      cmake --install "$sdl/build"
  } >"$sdl/build.log" 2>&1 || fail_with_log 1 "$sdl/build.log" "SDL2 did not build for Windows"
  basename "$source" >"$sdl/installed"
}

if [ ! -f "$sdl/installed" ]; then
  mkdir -p "$sdl"
  fetch_sdl_source
  build_sdl
fi

echo "== building the program for Windows with SDL2 from $(cat "$sdl/installed")" >&2
cmake --preset windows "$@" >/dev/null
cmake --build --preset windows >/dev/null
echo "built build/windows/ovalith.exe" >&2
