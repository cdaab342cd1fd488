# shellcheck shell=bash
# Sourced by the scripts: the CMake that the presets need, the release build of the program, and
# what every build takes from its surroundings (the compiler cache, the commit's time).
source scripts/lib/notes.sh

# Sends the compiles of every build that CMake configures from here on, and of the tests' own
# builds, through ccache, whose cache (by default ~/.cache/ccache) gives back the object of a
# compile made before with the same compiler, flags and preprocessed source, as each run of CI
# makes of the same commit; anything else compiles anew. The clone's own path is left out
# (CCACHE_BASEDIR, run from the clone's top), so that a clone elsewhere finds the objects of
# another; ccache still tells apart compiles in which the path shows (a definition that names it,
# debug information not mapped by -ffile-prefix-map). The Windows and web
# builds, which the reproducibility check compiles twice on purpose, are configured before it.
use_compiler_cache() {
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD
}

# Exports SOURCE_DATE_EPOCH, where it is not set, as the last commit's time: the time that
# MinGW's linker writes into the Windows program's header (and that any tool honouring it
# writes), the same in every build of one commit. Outside a git clone it is left unset.
use_commit_time() {
  local epoch
  [ -z "${SOURCE_DATE_EPOCH:-}" ] || return 0
  epoch=$(git log -1 --format=%ct 2>/dev/null) || return 0
  export SOURCE_DATE_EPOCH=$epoch
}

# Checks that this CMake reads CMakePresets.json (its cmakeMinimumRequired); if not, says which
# is needed and how to get it, and stops.
check_cmake_version() {
  local needed have
  needed=$(tr -d ' \n' <CMakePresets.json |
    sed -E 's/.*"cmakeMinimumRequired":\{"major":([0-9]+),"minor":([0-9]+).*/\1.\2/')
  have=$(cmake --version | sed -n 's/^cmake version //p')
  if [ "$(printf '%s\n' "$needed" "$have" | sort -V | head -n 1)" != "$needed" ]; then
    echo "This needs CMake $needed or newer; this is $have. Debian 12 (bookworm) and later ship" \
      "it: apt-get install cmake." >&2
    exit 1
  fi
}

# build_release [DIR [TARGET...]]: builds the Release program, without tests, and the TARGETs
# beside it, with the release preset into DIR (by default the preset's own, build/release), with
# CMake's own CMAKE_BUILD_PARALLEL_LEVEL jobs where it is set and else one a core this process
# may use.
build_release() {
  local dir=${1:-build/release}
  shift $(($# > 0))
  check_cmake_version
  note "configuring the program"
  run_logged "configure" "$dir/logs/configure.log" cmake --preset release -B "$dir" || exit 1
  note "compiling the program"
  run_logged "build" "$dir/logs/build.log" cmake --build "$dir" --target all "$@" \
    --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" || exit 1
}
